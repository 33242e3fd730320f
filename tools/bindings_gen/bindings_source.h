#pragma once

// The page bindings of one plugin: an ES module with one async function per command, and its
// TypeScript declarations, from the plugin's entry of a command manifest
// (core/app/command_manifest.h).

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace arvel::bindings {

struct Module {
  std::string js;   // the module
  std::string dts;  // its declarations
};

// `plugin` is one entry of the manifest's "plugins"; `core_module` is the specifier the module
// imports `invoke` from ("../api/core.js" in the asset store, "@arvel/api/core" for a bundler).
// The reason when the entry is malformed.
[[nodiscard]] std::expected<Module, std::string> plugin_module(const nlohmann::json& plugin,
                                                               const std::string& core_module);

// The function name of a command: lower camel case ("remove_by_id" gives "removeById"); a name
// that is a reserved word of JavaScript gets a trailing "_".
[[nodiscard]] std::string function_name(const std::string& command);

}  // namespace arvel::bindings
