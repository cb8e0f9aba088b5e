# Last step of the install: signs every program, library and control of the install folder and
# every other file of the release, writes the installed manifest FileInfo.xml with its signature,
# and gives the stand-in server the same release in its update folder (server/update), so that an
# update can be tried by publishing a newer signed file there and a new signed manifest.
#   cmake -DTOOL=quintara-sign -DKEY=release.key -DPREFIX=install-folder -P FinishInstall.cmake
execute_process(COMMAND "${TOOL}" sign-images "${KEY}" "${PREFIX}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "signing the install folder failed")
endif()

set(release Tixaro.exe Quintara.exe)
foreach(file Latticor.dll Tokenix.ocx Webhostor.ocx Quadmark.ocx Labelcmd.ocx qnSetPrint.ini qnSysInfo.ini)
  list(APPEND release ieClient/${file})
endforeach()
file(GLOB_RECURSE images RELATIVE "${PREFIX}" "${PREFIX}/skin/*")
list(APPEND release ${images})
set(present "")
foreach(file ${release})
  if(EXISTS "${PREFIX}/${file}")
    list(APPEND present ${file})
  else()
    message(WARNING "not in the install folder: ${file}")
  endif()
endforeach()
# Every file an update can bring is signed, pictures and settings files too.
set(absolute "")
foreach(file ${present})
  list(APPEND absolute "${PREFIX}/${file}")
endforeach()
execute_process(COMMAND "${TOOL}" sign "${KEY}" ${absolute} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "signing the release files failed")
endif()
execute_process(COMMAND "${TOOL}" manifest "${KEY}" "${PREFIX}" 1 "${PREFIX}/FileInfo.xml" ${present} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "writing the installed manifest failed")
endif()

set(update "${PREFIX}/server/update")
file(REMOVE_RECURSE "${update}")
file(MAKE_DIRECTORY "${update}")
# The manifest's signature is for the server to serve; the installed manifest is the client's own
# record, and a signature beside it would go stale with the first update.
file(COPY "${PREFIX}/FileInfo.xml" "${PREFIX}/FileInfo.xml.sig" DESTINATION "${update}")
file(REMOVE "${PREFIX}/FileInfo.xml.sig")
foreach(file ${present})
  get_filename_component(folder "${file}" DIRECTORY)
  file(COPY "${PREFIX}/${file}" DESTINATION "${update}/${folder}")
  if(EXISTS "${PREFIX}/${file}.sig")
    file(COPY "${PREFIX}/${file}.sig" DESTINATION "${update}/${folder}")
  endif()
endforeach()
message(STATUS "Install folder signed; manifest of ${PREFIX} written, the same release in ${update}")
