# What `cmake --install` puts in place of the framework (component Arvel), so that an application
# in a directory of its own writes find_package(Arvel 0.1 REQUIRED) and arvel_add_application():
#
#   include/arvel/...                   the framework's headers, by their path in this tree
#   lib/libarvel_*.a                    the framework libraries, as ordinary archives
#   libexec/arvel/...                   the programs arvel_add_application runs at build time
#   lib/cmake/Arvel/                    ArvelConfig.cmake, its version file, the exported targets
#                                       (Arvel::core, Arvel::shell_gtk, ...) and the modules
#   share/arvel/core/...                the core permission manifests and the standard entry
#   share/arvel/packages/arvel-api/     the page API modules (ES modules and their declarations)
include(CMakePackageConfigHelpers)

set(ARVEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Arvel)
set(ARVEL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/arvel)
set(ARVEL_INSTALL_TOOLDIR ${CMAKE_INSTALL_LIBEXECDIR}/arvel)

set(_arvel_libraries arvel_utils arvel_runtime arvel_scripts arvel_core arvel_shell_gtk
  arvel_shell_headless)
install(TARGETS ${_arvel_libraries} EXPORT ArvelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Arvel)
install(TARGETS arvel_acl_resolve arvel_asset_gen arvel_bindings_gen arvel_config_check png_to_rgba
  arvel_bundle_type
  EXPORT ArvelTargets
  RUNTIME DESTINATION ${ARVEL_INSTALL_TOOLDIR} COMPONENT Arvel)
# The archives just copied are thin: each is written again with its objects.
foreach(lib IN LISTS _arvel_libraries)
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DAR=${CMAKE_AR}\"
      \"-DTHIN=$<TARGET_FILE:${lib}>\"
      \"-DOUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${lib}>\"
      -P \"${PROJECT_SOURCE_DIR}/cmake/ArvelFatArchive.cmake\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT Arvel)
endforeach()

install(DIRECTORY utils runtime core
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/arvel COMPONENT Arvel
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/core/scripts/arvel_scripts_include/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/arvel COMPONENT Arvel)
install(DIRECTORY core/permissions DESTINATION ${ARVEL_INSTALL_DATADIR}/core COMPONENT Arvel
  FILES_MATCHING PATTERN "*.json")
install(FILES core/app/default_main.cpp DESTINATION ${ARVEL_INSTALL_DATADIR}/core/app
  COMPONENT Arvel)
# The page API modules, for arvel_add_application(PAGE_API) and for bundlers.
install(DIRECTORY packages/arvel-api DESTINATION ${ARVEL_INSTALL_DATADIR}/packages COMPONENT Arvel
  FILES_MATCHING PATTERN "*.js" PATTERN "*.d.ts" PATTERN "package.json")

install(EXPORT ArvelTargets NAMESPACE Arvel:: DESTINATION ${ARVEL_INSTALL_CMAKEDIR}
  COMPONENT Arvel)
get_property(ARVEL_PKG_DEPENDENCIES GLOBAL PROPERTY ARVEL_PKG_DEPENDENCIES)
configure_package_config_file(cmake/ArvelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ArvelConfig.cmake
  INSTALL_DESTINATION ${ARVEL_INSTALL_CMAKEDIR}
  PATH_VARS ARVEL_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ArvelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ArvelConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ArvelConfigVersion.cmake
  cmake/ArvelAcl.cmake
  cmake/ArvelApplication.cmake
  cmake/ArvelAssets.cmake
  cmake/ArvelData.cmake
  cmake/ArvelEmbed.cmake
  DESTINATION ${ARVEL_INSTALL_CMAKEDIR} COMPONENT Arvel)
unset(_arvel_libraries)
