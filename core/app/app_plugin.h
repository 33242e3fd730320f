#pragma once

#include <memory>
#include <string_view>

#include "core/app/plugin.h"

namespace arvel {

// The framework's version, as pages read it.
inline constexpr std::string_view k_framework_version = "2.9.5";

// The "app" command set: the application's identity (name, version, identifier, framework version,
// bundle type) and application-wide actions (show, hide, theme, Dock icon, web data stores, the
// default window icon as an image resource).
[[nodiscard]] std::shared_ptr<Plugin> make_app_plugin();

}  // namespace arvel
