#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/pending.h"

namespace arvel::scripts {

// What the script list of one web view is made from.
struct AssemblyInput {
  std::string window_label{};  // the hosting window
  std::string webview_label{};
  std::string invoke_script{};  // rendered once for the application (`invoke_script`)
  bool freeze_prototype = false;
  nlohmann::json pattern{};  // {"pattern":"brownfield"} in this program
  bool use_https_scheme = false;
  std::string invoke_key{};
  // The plugins' scripts in plugin order, each with the frame flag its plugin gave.
  std::vector<runtime::InitializationScript> plugin_scripts{};
  // The plugin global API scripts of the application context, in their stored order.
  std::vector<std::string> plugin_global_api_scripts{};
  // The scripts the web view's attributes carried when preparation began.
  std::vector<runtime::InitializationScript> webview_scripts{};
  bool zoom_hotkeys_enabled = false;
};

// The complete script list of a web view, in this order: bootstrap, invoke, metadata, bundle,
// the plugins' scripts, the plugin global API scripts, the web view's own scripts, and the zoom
// hot keys when enabled. Every script made here runs in the main frame only; plugin and web-view
// scripts keep their own flags. Fails with the JSON codec's text when a label or value cannot be
// encoded; no partial list is returned then.
[[nodiscard]] std::expected<std::vector<runtime::InitializationScript>, std::string>
assemble_initialization_scripts(const AssemblyInput& input);

}  // namespace arvel::scripts
