#pragma once

#include <string>
#include <string_view>

namespace arvel::acl {

// Manifest key of the application's own permissions; their commands are keyed by bare name.
inline constexpr std::string_view k_app_manifest_key = "__app-acl__";

// "plugin:" + plugin + "|" + command, the key of a plugin command in the resolved access list.
[[nodiscard]] std::string command_key(std::string_view plugin, std::string_view command);

// The registered plugin name of a manifest: the key without its "core:" prefix.
[[nodiscard]] std::string_view plugin_name(std::string_view manifest_key);

// The key under which a command of a manifest is granted: a bare command name for the
// application's own manifest, a plugin command key otherwise.
[[nodiscard]] std::string manifest_command_key(std::string_view manifest_key,
                                               std::string_view command);

}  // namespace arvel::acl
