# quintara_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS asan ...])
# One GoogleTest program; its cases are registered with CTest one by one. scripts/test.sh runs
# every test twice, the second time under AddressSanitizer; labels are free for ctest -L.
function(quintara_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(T_LABELS)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${T_LABELS}")
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
