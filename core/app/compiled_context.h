#pragma once

#include <string_view>

#include "core/app/context.h"
#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"
#include "utils/assets/embedded_assets.h"
#include "utils/image/image.h"

namespace arvel {

// What an application's build compiles into it (cmake/ArvelApplication.cmake generates the
// source that fills this record). Texts live for the whole program; each function makes one
// part when the context is generated.
struct CompiledContext {
  std::string_view config_json;      // the configuration file's text
  std::string_view package_version;  // used when the configuration names no version
  std::string_view authors;
  std::string_view description;
  std::string_view
      internal_name;  // also the package name when the configuration has no product name
  EmbeddedAssets (*assets)() = nullptr;  // nullptr: an empty store
  acl::Manifests (*manifests)() = nullptr;
  acl::ResolvedAccessList (*resolved_access_list)() = nullptr;
  Image (*default_window_icon)() = nullptr;  // nullptr: no icon
  Image (*tray_icon)() = nullptr;
};

// Builds the application context from the compiled-in parts, in this order: the configuration
// (parsed from its text), the package information, the asset store, the runtime authority from
// the resolved access list, then the icons. The build has already checked the configuration and
// the version, so a failure here is a broken program: it stops fatally with
// "invalid compiled-in configuration: " and the reader's text, "invalid package version: " and the
// parser's text, or "no package version: the configuration has none and the build gave none".
[[nodiscard]] Context generate_compiled_context(const CompiledContext& parts);

// The context generator of the application an executable was built for. Defined by the source
// that `arvel_add_application` generates for each executable; the standard entry
// (core/app/default_main.cpp) runs it.
[[nodiscard]] Context generate_application_context();

}  // namespace arvel
