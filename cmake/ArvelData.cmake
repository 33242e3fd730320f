# Where the framework's data files lie: the permission manifests of its command sets
# (core/permissions/*.json), the standard program entry (core/app/default_main.cpp) and the page
# API modules (packages/arvel-api). In the source tree (add_subdirectory, FetchContent) that is
# the tree itself; an installed Arvel keeps them under share/arvel, and its package configuration
# sets ARVEL_DATA_DIR there. A global property, because the functions that read it run in the
# scope of whatever directory calls them.
include_guard(GLOBAL)
if(DEFINED ARVEL_DATA_DIR)
  set(_arvel_data_dir "${ARVEL_DATA_DIR}")
else()
  cmake_path(SET _arvel_data_dir NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/..")
endif()
set_property(GLOBAL PROPERTY ARVEL_DATA_DIR "${_arvel_data_dir}")
unset(_arvel_data_dir)
