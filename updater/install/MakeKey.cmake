# Makes the publisher key of the install folder: from the release key when there is one, else
# from a development key made once in the build folder (it never leaves the build folder).
#   cmake -DTOOL=quintara-sign -DKEY=release.key -DPUBLIC=publisher.pem -P MakeKey.cmake
if(EXISTS "${KEY}")
  execute_process(COMMAND "${TOOL}" public "${KEY}" "${PUBLIC}" RESULT_VARIABLE result)
else()
  execute_process(COMMAND "${TOOL}" keygen "${KEY}" "${PUBLIC}" RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot make the publisher key from ${KEY}")
endif()
