# The Debian package of Mendrix: `cpack -G DEB` (or `cpack`) in the build directory.
#
# It holds the component Mendrix (the program, its desktop entry, icons and metainfo) under /usr,
# plus the documentation a Debian package carries (copyright, changelog). Its dependencies are
# computed from the program by dpkg-shlibdeps. Before packing, the staged program's bundle-type
# marker is set to "DEB", so that the program installed from the package reports "deb".
set(ARVEL_PACKAGE_MAINTAINER "Arvel Developers <developers@arvel.invalid>" CACHE STRING
  "The maintainer named in the packages this project builds")

set(_mendrix_doc ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
file(CONFIGURE OUTPUT ${_mendrix_doc}/copyright @ONLY CONTENT [==[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: mendrix

Files: *
Copyright: 2026 Arvel Developers
License: LicenseRef-proprietary
 All rights reserved by the Arvel Developers.
]==])
file(CONFIGURE OUTPUT ${_mendrix_doc}/changelog @ONLY CONTENT [==[
mendrix (@PROJECT_VERSION@) unstable; urgency=medium

  * First packaged release.

 -- @ARVEL_PACKAGE_MAINTAINER@  Thu, 17 Dec 2026 12:00:00 +0000
]==])
# Debian wants the changelog compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT ${_mendrix_doc}/changelog.gz
  COMMAND gzip -n -9 -c ${_mendrix_doc}/changelog > ${_mendrix_doc}/changelog.gz
  DEPENDS ${_mendrix_doc}/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(mendrix_package_doc ALL DEPENDS ${_mendrix_doc}/changelog.gz)
install(FILES ${_mendrix_doc}/copyright ${_mendrix_doc}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mendrix COMPONENT Mendrix)

# Run by cpack on the staged files: the program is stamped with the bundle type "DEB".
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/mendrix_stamp_deb.cmake CONTENT [==[
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/mendrix")
list(FILTER programs INCLUDE REGEX "/bin/mendrix$")
if(NOT programs)
  message(FATAL_ERROR "no staged mendrix under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "$<TARGET_FILE:arvel_bundle_type>" "${program}" DEB
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
]==])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mendrix)
set(CPACK_PACKAGE_VENDOR "Arvel Developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop application on the Arvel framework")
# The extended description, below the summary.
set(CPACK_DEBIAN_MENDRIX_DESCRIPTION "Mendrix is a native window around a web view, with a menu bar, a tray icon
and a command bridge from its pages to the desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)  # the program is stripped when it is linked
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Mendrix)
set(CPACK_DEBIAN_MENDRIX_PACKAGE_NAME mendrix)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ARVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/mendrix_stamp_deb.cmake)
include(CPack)
unset(_mendrix_doc)
