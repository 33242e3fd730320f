# arvel_add_access_list(<target> CAPABILITIES file... [MANIFESTS file...])
#
# Resolves the capability files against the framework's permission manifests (core/permissions)
# and any further MANIFESTS, and compiles the resulting table into <target>, which then defines
# arvel::acl::generated_manifests() and arvel::acl::generated_resolved_access_list()
# (utils/acl/generated_access_list.h). An unknown permission or a bad file stops the build.
include(ArvelData)

function(arvel_add_access_list target)
  cmake_parse_arguments(ARG "" "" "CAPABILITIES;MANIFESTS" ${ARGN})
  if(NOT ARG_CAPABILITIES)
    message(FATAL_ERROR "arvel_add_access_list(${target}): CAPABILITIES is required")
  endif()
  get_property(data_dir GLOBAL PROPERTY ARVEL_DATA_DIR)
  file(GLOB core_manifests CONFIGURE_DEPENDS ${data_dir}/core/permissions/*.json)
  list(SORT core_manifests)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_access_list.cpp)
  set(args --output ${output})
  set(inputs)
  foreach(file IN LISTS core_manifests ARG_MANIFESTS)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND args --manifest ${file})
    list(APPEND inputs ${file})
  endforeach()
  foreach(file IN LISTS ARG_CAPABILITIES)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND args --capability ${file})
    list(APPEND inputs ${file})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND Arvel::acl_resolve ${args}
    DEPENDS Arvel::acl_resolve ${inputs}
    COMMENT "Resolving the access list of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
