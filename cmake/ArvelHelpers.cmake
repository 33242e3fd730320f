# arvel_add_test(NAME SOURCES file... LIBS target... [RESOURCE_LOCK name] [THREADS])
# Builds one GoogleTest executable and registers its cases with CTest. Cases of executables that
# share a RESOURCE_LOCK never run at the same time; every case has a time limit. THREADS marks a
# test of cross-thread behaviour that needs no display: its cases carry the CTest label "threads",
# and the target `arvel_threading_tests` builds every such test (the ThreadSanitizer run uses both).
include(GoogleTest)
if(NOT TARGET arvel_threading_tests)
  add_custom_target(arvel_threading_tests)
endif()
function(arvel_add_test name)
  cmake_parse_arguments(ARG "THREADS" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # A case that hangs, or leaves a process holding its output open, fails after ten minutes
  # instead of holding up the whole run.
  set(properties ENVIRONMENT "ARVEL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data" TIMEOUT 600)
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_THREADS)
    list(APPEND properties LABELS threads)
    add_dependencies(arvel_threading_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
