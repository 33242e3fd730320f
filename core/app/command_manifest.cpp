/*
 * Produces a JSON description of the commands of each plugin, and can write it to a path that
 * `describe_commands_to` stored earlier and then end the process. The path lives in a
 * function-local static guarded by a mutex, so it can be set and read from any thread.
 * `describing_context` supplies an empty Context for building an application only to describe it.
 */
#include "core/app/command_manifest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/app/plugin.h"
#include "core/ipc/command.h"

namespace arvel {
namespace {

struct ManifestPath {
  std::mutex mutex;
  std::optional<std::string> path;
};

// A function-local static, so that a static initializer of another file may set it first.
ManifestPath& manifest_path() {
  static ManifestPath path;
  return path;
}

// `Implicit` breaks out to the final return. That return also covers any value the switch does not
// list, so the function always returns a name.
std::string_view kind_name(ParamDescription::Kind kind) {
  switch (kind) {
    case ParamDescription::Kind::Value:
      return "value";
    case ParamDescription::Kind::Channel:
      return "channel";
    case ParamDescription::Kind::Raw:
      return "raw";
    case ParamDescription::Kind::Implicit:
      break;
  }
  return "implicit";
}

}  // namespace

void describe_commands_to(std::string path) {
  auto& state = manifest_path();
  const std::lock_guard lock(state.mutex);
  state.path = std::move(path);
}

std::optional<std::string> command_manifest_path() {
  auto& state = manifest_path();
  const std::lock_guard lock(state.mutex);
  return state.path;
}

// Null plugins and plugins without a command set are skipped. Implicit parameters are left out, so
// `args` lists only what a caller passes. `type` and `result` are called only when present; a
// missing result is written as "unknown". `ordered_json` keeps the keys in insertion order. The
// output is indented by two spaces and ends with a newline.
std::string command_manifest(const std::vector<std::shared_ptr<Plugin>>& plugins) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& plugin : plugins) {
    const CommandSet* commands = plugin ? plugin->commands() : nullptr;
    if (commands == nullptr) continue;
    auto out = nlohmann::ordered_json::array();
    for (const CommandDescription& command : commands->descriptions()) {
      auto args = nlohmann::ordered_json::array();
      for (const ParamDescription& param : command.params) {
        if (param.kind == ParamDescription::Kind::Implicit) continue;
        nlohmann::ordered_json arg{{"key", param.key}, {"kind", kind_name(param.kind)}};
        if (param.type != nullptr) arg["type"] = param.type();
        arg["optional"] = param.optional;
        args.push_back(std::move(arg));
      }
      out.push_back({{"name", command.name},
                     {"execution", command.execution == Execution::Task ? "task" : "inline"},
                     {"args", std::move(args)},
                     {"result", command.result != nullptr ? command.result() : "unknown"}});
    }
    list.push_back({{"name", plugin->name()}, {"commands", std::move(out)}});
  }
  return nlohmann::ordered_json{{"plugins", std::move(list)}}.dump(2) + "\n";
}

void write_command_manifest_and_exit(const std::vector<std::shared_ptr<Plugin>>& plugins) {
  // With no path set, the path is empty and the stream fails to open, so the check below reports
  // the failure and exits with 1.
  const auto path = command_manifest_path().value_or("");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << command_manifest(plugins);
  out.close();
  // Checked after `close`, so a failure to open, write or flush all end with exit code 1. Success
  // exits with 0.
  if (!out) {
    std::fprintf(stderr, "arvel: cannot write the command declarations to %s\n", path.c_str());
    std::exit(1);
  }
  std::exit(0);
}

// An empty configuration and package info, no icons or assets, and an authority built from empty
// manifests and an empty access list.
Context describing_context() {
  return Context{.config = {},
                 .package_info = {},
                 .app_icon = std::nullopt,
                 .default_window_icon = std::nullopt,
                 .tray_icon = std::nullopt,
                 .runtime_authority = RuntimeAuthority({}, {}),
                 .assets = nullptr,
                 .plugin_global_api_scripts = std::nullopt};
}

}  // namespace arvel
