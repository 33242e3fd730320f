/*
 * Builds the keys that grant commands: a plugin command becomes "plugin:<name>|<command>" with any
 * "core:" prefix dropped, and an application command keeps its bare name.
 */
#include "utils/acl/command_key.h"

namespace arvel::acl {

std::string command_key(std::string_view plugin, std::string_view command) {
  std::string key;
  // 8 is the length of "plugin:" plus "|", so the one reservation fits the whole key.
  key.reserve(8 + plugin.size() + command.size());
  key.append("plugin:").append(plugin).append("|").append(command);
  return key;
}

std::string_view plugin_name(std::string_view manifest_key) {
  constexpr std::string_view k_core_prefix = "core:";
  if (manifest_key.starts_with(k_core_prefix)) manifest_key.remove_prefix(k_core_prefix.size());
  return manifest_key;
}

std::string manifest_command_key(std::string_view manifest_key, std::string_view command) {
  if (manifest_key == k_app_manifest_key) return std::string(command);
  return command_key(plugin_name(manifest_key), command);
}

}  // namespace arvel::acl
