# arvel_add_test(<program> SOURCES file... [LIBS target...] [RESOURCE_LOCK name] [THREADS])
# Adds test sources to the GoogleTest program <program>, made by the first call that names it, and
# registers every case of the program with CTest as a test of its own (each case runs in its own
# process). Several folders add to one program: each program links the framework once, so a
# program per layer keeps the links few. Every call for one program gives the same RESOURCE_LOCK
# and THREADS, since they hold for all its cases. Cases of programs that share a RESOURCE_LOCK
# never run at the same time; every case has a time limit. THREADS marks tests of cross-thread
# behaviour that need no display: their cases carry the CTest label "threads", and the target
# `arvel_threading_tests` builds every such program (the ThreadSanitizer run uses both).
#
# Programs whose libraries define the same symbols (each application's <app>_context defines the
# access-list functions) stay separate programs.
#
# With ARVEL_UNITY_BUILD the program compiles its sources in batches of 16 (`arvel_unity_build`).
include(GoogleTest)

# Test programs compile without optimisation in the optimised build types: a test source's time
# goes to instantiating and optimising templates, and -O0 saves a fifth of it (docs/build.md).
# The framework they link keeps its build type's optimisation. The tests' precompiled header
# takes the same flag, as the compiler only uses a header built with the same optimisation.
set(ARVEL_TEST_OPTIMIZATION "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0>")

# arvel_unity_build(<target> [BATCH_SIZE n])
# Compiles the target's sources in batches of `n` (8 by default), each batch one translation unit,
# when ARVEL_UNITY_BUILD is on: the headers the sources share (the standard library, JSON,
# GoogleTest, the framework's) are parsed and their templates instantiated once per batch instead
# of once per source. Names a source keeps to itself (anonymous namespaces, file-local macros)
# must then be unique within its target, as they share a unit with its neighbours.
function(arvel_unity_build target)
  cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
  if(NOT ARG_BATCH_SIZE)
    set(ARG_BATCH_SIZE 8)
  endif()
  if(ARVEL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
  endif()
endfunction()

if(NOT TARGET arvel_threading_tests)
  add_custom_target(arvel_threading_tests)
endif()
function(arvel_add_test name)
  cmake_parse_arguments(ARG "THREADS;DESKTOP" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "arvel_add_test(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(settings "lock=${ARG_RESOURCE_LOCK};threads=${ARG_THREADS};desktop=${ARG_DESKTOP}")
  if(TARGET ${name})
    get_target_property(known ${name} ARVEL_TEST_SETTINGS)
    if(NOT known STREQUAL settings)
      message(FATAL_ERROR "arvel_add_test(${name}): RESOURCE_LOCK, THREADS or DESKTOP differ from the "
        "program's first call (${known} here ${settings}); give these sources a program of their own")
    endif()
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    return()
  endif()

  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES ARVEL_TEST_SETTINGS "${settings}")
  # Test sources are rebuilt less often than framework sources and share most of their headers:
  # larger batches.
  arvel_unity_build(${name} BATCH_SIZE 16)
  target_compile_options(${name} PRIVATE ${ARVEL_TEST_OPTIMIZATION})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET arvel_test_pch)
    target_precompile_headers(${name} REUSE_FROM arvel_test_pch)
  endif()
  # A case that hangs, or leaves a process holding its output open, fails after ten minutes
  # instead of holding up the whole run.
  set(properties ENVIRONMENT "ARVEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" TIMEOUT 600)
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_THREADS)
    list(APPEND properties LABELS threads)
    add_dependencies(arvel_threading_tests ${name})
  endif()
  # DESKTOP: every case runs in a desktop of its own (tests/support/desktop-session): a private X
  # server with a real window manager and a private session bus.
  if(ARG_DESKTOP)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/desktop-session)
    list(APPEND properties LABELS desktop)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# arvel_pkg_dependency(<prefix> <module>...)
# pkg_check_modules(<prefix> REQUIRED IMPORTED_TARGET <module>...) for a framework library that
# links PkgConfig::<prefix>; recorded so that the installed package configuration finds the same
# modules (cmake/ArvelConfig.cmake.in).
function(arvel_pkg_dependency prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  list(JOIN ARGN " " modules)
  set_property(GLOBAL APPEND PROPERTY ARVEL_PKG_DEPENDENCIES "${prefix}|${modules}")
endfunction()
