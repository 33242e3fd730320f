/*
 * Collects one web view's initialization scripts. It renders the per-view metadata, bundle and
 * optional zoom script, then lays out the fixed and the caller-supplied scripts in one list.
 */
#include "core/scripts/script_assembly.h"

#include <utility>

#include "core/scripts/initialization_scripts.h"
#include "utils/try.h"

namespace arvel::scripts {

std::expected<std::vector<runtime::InitializationScript>, std::string>
assemble_initialization_scripts(const AssemblyInput& input) {
  // All rendering happens before the list is built. ARVEL_TRY returns the error as soon as any
  // piece fails.
  auto metadata = ARVEL_TRY(metadata_script(input.window_label, input.webview_label));
  auto bundle = ARVEL_TRY(bundle_script({.freeze_prototype = input.freeze_prototype,
                                         .pattern = input.pattern,
                                         .use_https_scheme = input.use_https_scheme,
                                         .invoke_key = input.invoke_key}));
  std::string zoom;
  if (input.zoom_hotkeys_enabled) {
    auto rendered = ARVEL_TRY(zoom_hotkeys_script());
    zoom = std::move(rendered);
  }

  std::vector<runtime::InitializationScript> scripts;
  // The five covers the four fixed scripts plus the optional zoom script.
  scripts.reserve(5 + input.plugin_scripts.size() + input.plugin_global_api_scripts.size() +
                  input.webview_scripts.size());
  scripts.push_back({bootstrap_script(), true});
  scripts.push_back({input.invoke_script, true});
  scripts.push_back({std::move(metadata), true});
  scripts.push_back({std::move(bundle), true});
  // Plugin and web-view scripts are copied with their own flags. Each global API string is wrapped
  // with the same true flag as the fixed scripts.
  scripts.insert(scripts.end(), input.plugin_scripts.begin(), input.plugin_scripts.end());
  for (const std::string& script : input.plugin_global_api_scripts) {
    scripts.push_back({script, true});
  }
  scripts.insert(scripts.end(), input.webview_scripts.begin(), input.webview_scripts.end());
  if (input.zoom_hotkeys_enabled) scripts.push_back({std::move(zoom), true});
  return scripts;
}

}  // namespace arvel::scripts
