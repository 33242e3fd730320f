# arvel_add_application(<target>
#     CONFIG <file>                   the configuration file (JSON)
#     CAPABILITIES <file>...          the capabilities the access list is resolved from
#     [MANIFESTS <file>...]           permission manifests of plugins beyond the core ones
#     [FRONTEND <dir>]                the web content; none gives an empty asset store
#     [PAGE_API]                      the page API modules in the asset store, under /arvel/api/
#     [BINDINGS <plugin>...]          generated page bindings of these plugins, under
#                                     /arvel/bindings/ (implies PAGE_API)
#     [SOURCES <file>...]             the program's own entry; none: core/app/default_main.cpp
#     [LIBS <target>...]              further libraries the program links
#     [NAMESPACE <name>]              namespace of the context generator (default: <target> with
#                                     every character that is not a C identifier's made "_")
#     [PACKAGE_NAME <text>]           internal package name (default: <target>); also the
#                                     application's name when the configuration has no productName
#     [PACKAGE_VERSION <x.y.z>]       the version when the configuration has none
#     [PACKAGE_AUTHORS <text>] [PACKAGE_DESCRIPTION <text>]
#     [WINDOW_ICON <png>] [TRAY_ICON <png>])
#
# Builds an application from its data files. Relative paths are taken from the current source
# directory.
#
# - The configuration is read at build time by arvel_config_check exactly as the program reads it;
#   a file it rejects stops the build with the reader's text. Its text is compiled in and parsed
#   again when the context is generated.
# - The capabilities are resolved by arvel_add_access_list.
# - FRONTEND is compiled into the asset store by arvel_embed_assets (target <target>_assets).
# - PAGE_API adds the page API modules (packages/arvel-api: core.js, window.js, event.js, ...) to
#   the store under the reserved path "/arvel/api/", so that a page without a bundler imports
#   them from its own origin: import { getCurrentWindow } from '/arvel/api/window.js'. The
#   FRONTEND folder may then have no top-level "arvel" entry.
# - BINDINGS generates, for each plugin named, an ES module with one async function per command
#   and its TypeScript declarations, from the command declarations themselves (docs/page-api.md),
#   and adds the module to the store as "/arvel/bindings/<plugin>.js". The declarations are read
#   by a second link of the program (<target>_describe, with the context generator replaced by
#   one that makes the builder write them and end), so the program's entry must hand its plugins
#   to the builder and build with the standard context generator. The program's sources are then
#   compiled once, into the OBJECT library <target>_program that both programs link. The module
#   and its ".d.ts" are also written to <build dir>/arvel_application/<target>/page/arvel/bindings/
#   for a page's type check or bundler.
# - The icons are compiled in as raw RGBA by arvel_embed_rgba_image. The default window icon is
#   WINDOW_ICON, or else the first ".png" entry of the configuration's bundle icon list; the tray
#   icon is TRAY_ICON, or else the configuration's app tray icon path. Configuration paths are
#   relative to the configuration file's directory. Without either, the context has no such icon.
# - The package version is the configuration's version, or else PACKAGE_VERSION; the build stops
#   when there is neither or it is not a semantic version.
#
# Targets:
#   <target>_context  STATIC library. Its header "<target>_context.h" declares
#                       arvel::Context <namespace>::generate_context();
#                     the application's context generator. Tests link this library to build the
#                     application on the headless shell.
#   <target>          the executable, linking <target>_context, Arvel::shell_gtk and LIBS. It also
#                     defines arvel::generate_application_context() (core/app/compiled_context.h),
#                     which runs <namespace>::generate_context(); the standard entry calls it.
#                     It is stripped after linking; its debug information is in <program>.debug
#                     beside it (not in sanitizer builds).
#
# Each <target>_context defines the access-list functions of utils/acl/generated_access_list.h,
# so one binary links at most one of them.
include(ArvelData)
include(ArvelAcl)
include(ArvelAssets)
include(ArvelEmbed)

# Sets <out> to the member of the JSON text <json> under the first of the key forms (ARGN) that
# it has, or to "" when it has none of them.
function(_arvel_json_member out json)
  foreach(key IN LISTS ARGN)
    string(JSON value ERROR_VARIABLE error GET "${json}" "${key}")
    if(NOT error)
      set(${out} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The default icons named by the configuration text <json>: <window_out> gets the first ".png" of
# the bundle icon list, <tray_out> the tray icon path ("" for what it does not name). A text that
# is not JSON names nothing; the build-time check reports it.
function(_arvel_config_icons window_out tray_out json)
  set(window "")
  set(tray "")
  _arvel_json_member(bundle "${json}" bundle)
  if(bundle)
    string(JSON count ERROR_VARIABLE error LENGTH "${bundle}" icon)
    if(NOT error AND count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON icon ERROR_VARIABLE error GET "${bundle}" icon ${i})
        string(TOLOWER "${icon}" lower)
        if(NOT error AND lower MATCHES "\\.png$")
          set(window "${icon}")
          break()
        endif()
      endforeach()
    endif()
  endif()
  _arvel_json_member(app "${json}" app)
  if(app)
    _arvel_json_member(tray_icon "${app}" tray-icon trayIcon)
    if(tray_icon)
      _arvel_json_member(tray "${tray_icon}" icon-path iconPath)
    endif()
  endif()
  set(${window_out} "${window}" PARENT_SCOPE)
  set(${tray_out} "${tray}" PARENT_SCOPE)
endfunction()

# <text> as the body of a C++ string literal.
function(_arvel_cpp_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# For arvel_add_application(BINDINGS): compiles the program's sources once (OBJECT library
# <target>_program; entries that are already objects, "$<TARGET_OBJECTS:...>", pass through),
# links them into <target>_describe with a context generator that makes the builder write the
# plugins' command declarations, and generates the bindings of <plugins> from what it writes.
# Sets <files_out> to the arvel_embed_assets FILES entries of the modules and <objects_out> to
# what the program itself links in place of its sources.
function(_arvel_add_bindings target dir sources libs plugins files_out objects_out)
  if(NOT sources)
    get_property(data_dir GLOBAL PROPERTY ARVEL_DATA_DIR)
    set(sources ${data_dir}/core/app/default_main.cpp)
  endif()
  set(compiled "")
  set(objects "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      list(APPEND objects "${source}")
    else()
      list(APPEND compiled "${source}")
    endif()
  endforeach()
  if(compiled)
    add_library(${target}_program OBJECT ${compiled})
    target_include_directories(${target}_program PRIVATE ${dir}/include)
    target_link_libraries(${target}_program PRIVATE Arvel::core Arvel::shell_gtk ${libs})
    list(APPEND objects $<TARGET_OBJECTS:${target}_program>)
  endif()

  set(manifest ${dir}/commands.json)
  set(describe_source ${dir}/${target}_describe.cpp)
  file(CONFIGURE OUTPUT ${describe_source} @ONLY CONTENT [==[
// Generated by arvel_add_application for @target@. Do not edit.
// The program's entry with this context generator writes the command declarations of the
// plugins it hands the builder to @manifest@ and ends, before it builds anything.
#include "core/app/command_manifest.h"
#include "core/app/compiled_context.h"

arvel::Context arvel::generate_application_context() {
  arvel::describe_commands_to("@manifest@");
  return arvel::describing_context();
}
]==])
  add_executable(${target}_describe ${objects} ${describe_source})
  target_link_libraries(${target}_describe PRIVATE Arvel::core Arvel::shell_gtk ${libs})

  set(out_dir ${dir}/page/arvel/bindings)
  set(outputs "")
  set(files "")
  set(plugin_args "")
  foreach(plugin IN LISTS plugins)
    if(NOT plugin MATCHES "^[A-Za-z0-9_-]+$")
      message(FATAL_ERROR
        "arvel_add_application(${target}): BINDINGS: not a plugin name: ${plugin}")
    endif()
    list(APPEND outputs ${out_dir}/${plugin}.js ${out_dir}/${plugin}.d.ts)
    list(APPEND files "/arvel/bindings/${plugin}.js=${out_dir}/${plugin}.js")
    list(APPEND plugin_args --plugin ${plugin})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    BYPRODUCTS ${manifest}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${target}_describe
    COMMAND Arvel::bindings_gen --manifest ${manifest} --output-dir ${out_dir}
      --core-module ../api/core.js ${plugin_args}
    DEPENDS ${target}_describe Arvel::bindings_gen
    COMMENT "Generating the page bindings of ${target}"
    VERBATIM)
  set(${files_out} "${files}" PARENT_SCOPE)
  set(${objects_out} "${objects}" PARENT_SCOPE)
endfunction()

function(arvel_add_application target)
  cmake_parse_arguments(ARG "PAGE_API"
    "CONFIG;FRONTEND;NAMESPACE;PACKAGE_NAME;PACKAGE_VERSION;PACKAGE_AUTHORS;PACKAGE_DESCRIPTION;WINDOW_ICON;TRAY_ICON"
    "CAPABILITIES;MANIFESTS;SOURCES;LIBS;BINDINGS" ${ARGN})
  set(where "arvel_add_application(${target})")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${where}: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_CONFIG)
    message(FATAL_ERROR "${where}: CONFIG is required")
  endif()
  if(NOT ARG_CAPABILITIES)
    message(FATAL_ERROR "${where}: CAPABILITIES is required")
  endif()

  string(MAKE_C_IDENTIFIER "${target}" id)
  set(namespace "${id}")
  if(ARG_NAMESPACE)
    set(namespace "${ARG_NAMESPACE}")
  endif()
  if(NOT namespace MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
    message(FATAL_ERROR "${where}: not a namespace: ${namespace}")
  endif()
  set(package_name "${target}")
  if(DEFINED ARG_PACKAGE_NAME)
    set(package_name "${ARG_PACKAGE_NAME}")
  endif()

  cmake_path(ABSOLUTE_PATH ARG_CONFIG BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
    OUTPUT_VARIABLE config)
  if(NOT EXISTS ${config})
    message(FATAL_ERROR "${where}: configuration file not found: ${config}")
  endif()
  cmake_path(GET config PARENT_PATH config_dir)
  # The icons it names are chosen when CMake runs: editing the file runs CMake again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${config})
  file(READ ${config} config_text)
  _arvel_config_icons(window_icon tray_icon "${config_text}")
  foreach(kind window tray)
    string(TOUPPER ${kind} upper)
    if(ARG_${upper}_ICON)
      cmake_path(ABSOLUTE_PATH ARG_${upper}_ICON BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        NORMALIZE OUTPUT_VARIABLE ${kind}_icon)
    elseif(${kind}_icon)
      cmake_path(ABSOLUTE_PATH ${kind}_icon BASE_DIRECTORY ${config_dir} NORMALIZE)
    endif()
    if(${kind}_icon AND NOT EXISTS ${${kind}_icon})
      message(FATAL_ERROR "${where}: ${kind} icon not found: ${${kind}_icon}")
    endif()
  endforeach()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/arvel_application/${target})
  set(include_dir ${dir}/include)
  set(config_source ${dir}/${target}_config.cpp)
  set(context_source ${dir}/${target}_context.cpp)
  set(entry_source ${dir}/${target}_entry.cpp)

  # The configuration: checked, then its text compiled in.
  set(check_args --config ${config} --output ${config_source} --function ${namespace}::detail::config_json)
  if(DEFINED ARG_PACKAGE_VERSION)
    list(APPEND check_args --package-version ${ARG_PACKAGE_VERSION})
  endif()
  add_custom_command(
    OUTPUT ${config_source}
    COMMAND Arvel::config_check ${check_args}
    DEPENDS Arvel::config_check ${config}
    COMMENT "Checking the configuration of ${target}"
    VERBATIM)

  # The asset store.
  set(frontend "")
  if(ARG_FRONTEND)
    cmake_path(ABSOLUTE_PATH ARG_FRONTEND BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
      OUTPUT_VARIABLE frontend)
  endif()
  if(ARG_BINDINGS)
    set(ARG_PAGE_API TRUE)
  endif()
  set(page_files "")
  if(ARG_PAGE_API)
    if(frontend AND EXISTS ${frontend}/arvel)
      message(FATAL_ERROR "${where}: with PAGE_API, /arvel/ is the page API's path; the frontend "
        "folder has an entry of that name: ${frontend}/arvel")
    endif()
    # Copied beside the generated bindings, so that <build dir>/.../page/arvel/ mirrors what the
    # store serves under /arvel/, declarations included, for a page's type check.
    get_property(data_dir GLOBAL PROPERTY ARVEL_DATA_DIR)
    set(api_dir ${dir}/page/arvel/api)
    file(GLOB api_files CONFIGURE_DEPENDS ${data_dir}/packages/arvel-api/*.js
      ${data_dir}/packages/arvel-api/*.d.ts)
    set(api_copies "")
    foreach(file IN LISTS api_files)
      cmake_path(GET file FILENAME name)
      list(APPEND api_copies ${api_dir}/${name})
      if(NOT name MATCHES "\\.d\\.ts$")
        list(APPEND page_files "/arvel/api/${name}=${api_dir}/${name}")
      endif()
    endforeach()
    add_custom_command(
      OUTPUT ${api_copies}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${api_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${api_files} ${api_dir}
      DEPENDS ${api_files}
      COMMENT "Copying the page API modules for ${target}"
      VERBATIM)
  endif()
  if(ARG_BINDINGS)
    _arvel_add_bindings(${target} "${dir}" "${ARG_SOURCES}" "${ARG_LIBS}" "${ARG_BINDINGS}"
      bindings_files program_objects)
    list(APPEND page_files ${bindings_files})
  endif()
  arvel_embed_assets(${target}_assets "${frontend}" ${namespace}::embedded_assets
    FILES ${page_files})

  # The context generator.
  file(CONFIGURE OUTPUT ${include_dir}/${target}_context.h @ONLY CONTENT [==[
// Generated by arvel_add_application for @target@. Do not edit.
#pragma once

#include "core/app/context.h"

namespace @namespace@ {

// The application context of @target@, built from what its build compiled in. Pure; it runs on
// the context-creation thread (arvel::generate_context_on_thread).
[[nodiscard]] arvel::Context generate_context();

}  // namespace @namespace@
]==])

  set(icon_includes "")
  foreach(kind window tray)
    set(${kind}_icon_function nullptr)
    if(${kind}_icon)
      string(APPEND icon_includes "#include \"embedded/${id}_${kind}_icon.h\"\n")
      set(${kind}_icon_function "&arvel::embedded::${id}_${kind}_icon")
    endif()
  endforeach()
  _arvel_cpp_string(package_version "${ARG_PACKAGE_VERSION}")
  _arvel_cpp_string(package_authors "${ARG_PACKAGE_AUTHORS}")
  _arvel_cpp_string(package_description "${ARG_PACKAGE_DESCRIPTION}")
  _arvel_cpp_string(package_internal_name "${package_name}")
  file(CONFIGURE OUTPUT ${context_source} @ONLY CONTENT [==[
// Generated by arvel_add_application for @target@. Do not edit.
#include "@target@_context.h"

#include <string_view>

#include "@target@_assets.h"
#include "core/app/compiled_context.h"
#include "utils/acl/generated_access_list.h"
@icon_includes@
namespace @namespace@::detail {
// Defined by the source arvel_config_check writes from @config@.
[[nodiscard]] std::string_view config_json();
}  // namespace @namespace@::detail

arvel::Context @namespace@::generate_context() {
  return arvel::generate_compiled_context({
      .config_json = detail::config_json(),
      .package_version = "@package_version@",
      .authors = "@package_authors@",
      .description = "@package_description@",
      .internal_name = "@package_internal_name@",
      .assets = &@namespace@::embedded_assets,
      .manifests = &arvel::acl::generated_manifests,
      .resolved_access_list = &arvel::acl::generated_resolved_access_list,
      .default_window_icon = @window_icon_function@,
      .tray_icon = @tray_icon_function@,
  });
}
]==])

  add_library(${target}_context STATIC ${context_source} ${config_source})
  target_include_directories(${target}_context PUBLIC ${include_dir})
  target_link_libraries(${target}_context PUBLIC Arvel::core PRIVATE ${target}_assets)
  arvel_add_access_list(${target}_context CAPABILITIES ${ARG_CAPABILITIES} MANIFESTS ${ARG_MANIFESTS})
  foreach(kind window tray)
    if(${kind}_icon)
      arvel_embed_rgba_image(${target}_context ${${kind}_icon} ${id}_${kind}_icon)
    endif()
  endforeach()

  # The program.
  file(CONFIGURE OUTPUT ${entry_source} @ONLY CONTENT [==[
// Generated by arvel_add_application for @target@. Do not edit.
#include "@target@_context.h"
#include "core/app/compiled_context.h"

arvel::Context arvel::generate_application_context() {
  return @namespace@::generate_context();
}
]==])
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    get_property(data_dir GLOBAL PROPERTY ARVEL_DATA_DIR)
    set(sources ${data_dir}/core/app/default_main.cpp)
  endif()
  if(ARG_BINDINGS)
    set(sources ${program_objects})
  endif()
  add_executable(${target} ${sources} ${entry_source})
  # What arvel_install_application reads back.
  set_target_properties(${target} PROPERTIES ARVEL_CONFIG ${config}
    ARVEL_PACKAGE_VERSION "${ARG_PACKAGE_VERSION}")
  target_link_libraries(${target} PRIVATE ${target}_context Arvel::shell_gtk ${ARG_LIBS})
  _arvel_split_debug_info(${target})
endfunction()

# Ships <target> stripped: after each link its symbols and debug information are copied to
# "<program>.debug" beside it, the program is stripped, and its .gnu_debuglink section names that
# file (with its checksum), where debuggers look for it. Stripping keeps every section the program
# loads, the bundle-type marker's among them. Sanitizer builds keep the symbols in the program, for
# their reports.
function(_arvel_split_debug_info target)
  if(ARVEL_SANITIZER)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    message(WARNING "${target}: no objcopy or strip found; the program keeps its debug information")
    return()
  endif()
  set(program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
    COMMAND ${CMAKE_STRIP} --strip-all ${program}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${program}.debug ${program}
    COMMENT "Stripping ${target}; its debug information goes to $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${program}.debug)
endfunction()

# arvel_install_application(<target>
#     [SUMMARY <text>]            one line for software centres (default: the configuration's
#                                 productName)
#     [DESCRIPTION <text>]        a paragraph about the application (default: SUMMARY)
#     [CATEGORIES <name>...]      desktop-entry categories (default: Utility)
#     [LICENSE <SPDX expression>] the application's licence (default: LicenseRef-proprietary)
#     [DEVELOPER <name>]          who makes it (default: the identifier's first two parts)
#     [RELEASE_DATE <YYYY-MM-DD>] the date of this version (default: today, or SOURCE_DATE_EPOCH)
#     [COMPONENT <name>])         install component (default: <target>)
#
# Installs a program made by arvel_add_application as a desktop application, named after the
# configuration's identifier (<id>) and product name:
#   bin/<program>                                   the stripped program
#   share/applications/<id>.desktop                 its desktop entry
#   share/icons/hicolor/<n>x<n>/apps/<id>.png       each square PNG of the bundle icon list
#   share/metainfo/<id>.metainfo.xml                its AppStream description
#   lib/<program>/web-extensions/                   the framework's web-process extension
# and, in the component <COMPONENT>-debug, its debug information where debuggers look for it
# (lib/debug/<the program's absolute directory>/<program>.debug).
function(arvel_install_application target)
  cmake_parse_arguments(ARG "" "SUMMARY;DESCRIPTION;LICENSE;DEVELOPER;RELEASE_DATE;COMPONENT"
    "CATEGORIES" ${ARGN})
  set(where "arvel_install_application(${target})")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${where}: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_target_property(config ${target} ARVEL_CONFIG)
  if(NOT config)
    message(FATAL_ERROR "${where}: not a program made by arvel_add_application")
  endif()
  include(GNUInstallDirs)
  file(READ ${config} json)
  _arvel_json_member(identifier "${json}" identifier)
  _arvel_json_member(name "${json}" productName product-name)
  _arvel_json_member(version "${json}" version)
  get_target_property(package_version ${target} ARVEL_PACKAGE_VERSION)
  if(NOT version)
    set(version "${package_version}")
  endif()
  if(NOT identifier MATCHES "^[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z][A-Za-z0-9_-]*)+$")
    message(FATAL_ERROR "${where}: the identifier \"${identifier}\" cannot name a desktop entry")
  endif()
  set(program $<TARGET_FILE_NAME:${target}>)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(NOT name)
    set(name "${output_name}")
  endif()
  set(component ${target})
  if(ARG_COMPONENT)
    set(component ${ARG_COMPONENT})
  endif()
  set(summary "${name}")
  if(ARG_SUMMARY)
    set(summary "${ARG_SUMMARY}")
  endif()
  set(description "${summary}")
  if(ARG_DESCRIPTION)
    set(description "${ARG_DESCRIPTION}")
  endif()
  set(categories Utility)
  if(ARG_CATEGORIES)
    set(categories ${ARG_CATEGORIES})
  endif()
  list(JOIN categories ";" categories)
  set(license LicenseRef-proprietary)
  if(ARG_LICENSE)
    set(license "${ARG_LICENSE}")
  endif()
  string(REGEX MATCH "^[^.]+\\.[^.]+" developer_id "${identifier}")
  set(developer "${developer_id}")
  if(ARG_DEVELOPER)
    set(developer "${ARG_DEVELOPER}")
  endif()
  set(release_date "${ARG_RELEASE_DATE}")
  if(NOT release_date)
    string(TIMESTAMP release_date "%Y-%m-%d" UTC)
  endif()
  # GTK names a window's class after the program: its name with the first letter upper-cased.
  string(SUBSTRING "${output_name}" 0 1 first)
  string(SUBSTRING "${output_name}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(window_class "${first}${rest}")
  foreach(var name summary description developer)
    string(REPLACE "&" "&amp;" xml_${var} "${${var}}")
    string(REPLACE "<" "&lt;" xml_${var} "${xml_${var}}")
    string(REPLACE ">" "&gt;" xml_${var} "${xml_${var}}")
  endforeach()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/arvel_install/${target})
  file(CONFIGURE OUTPUT ${dir}/${identifier}.desktop @ONLY CONTENT [==[
[Desktop Entry]
Type=Application
Name=@name@
Comment=@summary@
Exec=@output_name@
Icon=@identifier@
StartupWMClass=@window_class@
Categories=@categories@;
Terminal=false
]==])
  file(CONFIGURE OUTPUT ${dir}/${identifier}.metainfo.xml @ONLY CONTENT [==[
<?xml version="1.0" encoding="UTF-8"?>
<component type="desktop-application">
  <id>@identifier@</id>
  <metadata_license>CC0-1.0</metadata_license>
  <project_license>@license@</project_license>
  <name>@xml_name@</name>
  <summary>@xml_summary@</summary>
  <description>
    <p>@xml_description@</p>
  </description>
  <developer id="@developer_id@">
    <name>@xml_developer@</name>
  </developer>
  <launchable type="desktop-id">@identifier@.desktop</launchable>
  <provides>
    <binary>@output_name@</binary>
  </provides>
  <releases>
    <release version="@version@" date="@release_date@"/>
  </releases>
  <content_rating type="oars-1.1"/>
</component>
]==])

  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  # The web-process extension (large answers in shared memory), where the program looks for
  # its own copy: lib/<program>/web-extensions under the prefix.
  install(FILES $<TARGET_FILE:Arvel::page_extension>
    DESTINATION lib/${output_name}/web-extensions COMPONENT ${component})
  install(FILES ${dir}/${identifier}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${component})
  install(FILES ${dir}/${identifier}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${component})
  # Each square PNG of the bundle icon list, at the size its header gives (RFC 2083: width and
  # height are the IHDR chunk's first two 32-bit fields).
  cmake_path(GET config PARENT_PATH config_dir)
  string(JSON icon_count ERROR_VARIABLE error LENGTH "${json}" bundle icon)
  if(NOT error AND icon_count GREATER 0)
    math(EXPR last "${icon_count} - 1")
    set(sizes "")
    foreach(i RANGE ${last})
      string(JSON icon GET "${json}" bundle icon ${i})
      string(TOLOWER "${icon}" lower)
      if(NOT lower MATCHES "\\.png$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH icon BASE_DIRECTORY ${config_dir} NORMALIZE)
      file(READ ${icon} ihdr OFFSET 16 LIMIT 8 HEX)
      string(SUBSTRING "${ihdr}" 0 8 width)
      string(SUBSTRING "${ihdr}" 8 8 height)
      math(EXPR width "0x${width}")
      math(EXPR height "0x${height}")
      if(NOT width EQUAL height OR "${width}" IN_LIST sizes)
        continue()
      endif()
      list(APPEND sizes ${width})
      install(FILES ${icon} RENAME ${identifier}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${width}x${width}/apps
        COMPONENT ${component})
    endforeach()
  endif()
  if(NOT ARVEL_SANITIZER AND CMAKE_OBJCOPY AND CMAKE_STRIP)
    string(REGEX REPLACE "^/" "" program_dir "${CMAKE_INSTALL_FULL_BINDIR}")
    install(FILES $<TARGET_FILE:${target}>.debug
      DESTINATION ${CMAKE_INSTALL_LIBDIR}/debug/${program_dir}
      COMPONENT ${component}-debug EXCLUDE_FROM_ALL)
  endif()
endfunction()
