# arvel_add_test(NAME SOURCES file... LIBS target...)
# Builds one GoogleTest executable and registers its cases with CTest.
include(GoogleTest)
function(arvel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ARVEL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()
