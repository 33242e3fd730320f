# The linker of every program and test. ARVEL_LINKER "auto" (the default) takes lld when the
# toolchain can use it (Debian's lld package, which scripts/setup.sh installs), else gold: each
# links the framework's programs several times faster than the default ld.bfd. "lld", "gold" or
# "bfd" chooses one; "" leaves the toolchain's default. The fuzz build keeps the default on "auto".
set(ARVEL_LINKER auto CACHE STRING "Linker: auto, lld, gold, bfd, or empty for the toolchain's default")
set_property(CACHE ARVEL_LINKER PROPERTY STRINGS auto lld gold bfd "")

set(_arvel_linker "${ARVEL_LINKER}")
if(_arvel_linker STREQUAL "auto")
  set(_arvel_linker "")
  if(NOT ARVEL_FUZZ)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld ARVEL_LINKER_LLD_WORKS)
    if(ARVEL_LINKER_LLD_WORKS)
      set(_arvel_linker lld)
    else()
      check_linker_flag(CXX -fuse-ld=gold ARVEL_LINKER_GOLD_WORKS)
      if(ARVEL_LINKER_GOLD_WORKS)
        set(_arvel_linker gold)
      endif()
    endif()
  endif()
endif()
if(_arvel_linker)
  if(NOT _arvel_linker MATCHES "^(lld|gold|bfd)$")
    message(FATAL_ERROR "ARVEL_LINKER must be auto, lld, gold, bfd or empty, not '${ARVEL_LINKER}'")
  endif()
  add_link_options(-fuse-ld=${_arvel_linker})
  message(STATUS "Linking with ${_arvel_linker}")
endif()

# Static libraries are thin archives: an index of their objects in the build tree, not a copy of
# them. Writing the framework archive (hundreds of MB of objects) was most of the time between
# compiling a changed source and linking; the linkers read thin archives like others. Nothing
# installs or ships these archives. The fuzz build keeps ordinary archives.
if(NOT ARVEL_FUZZ)
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()
