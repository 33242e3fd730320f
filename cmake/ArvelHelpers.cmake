# arvel_add_test(NAME SOURCES file... LIBS target... [RESOURCE_LOCK name])
# Builds one GoogleTest executable and registers its cases with CTest. Cases of executables that
# share a RESOURCE_LOCK never run at the same time.
include(GoogleTest)
function(arvel_add_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(properties ENVIRONMENT "ARVEL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
