#include "core/scripts/script_assembly.h"

#include <utility>

#include "core/scripts/initialization_scripts.h"

namespace arvel::scripts {

std::expected<std::vector<runtime::InitializationScript>, std::string>
assemble_initialization_scripts(const AssemblyInput& input) {
  auto metadata = metadata_script(input.window_label, input.webview_label);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  auto bundle = bundle_script({.freeze_prototype = input.freeze_prototype,
                               .pattern = input.pattern,
                               .use_https_scheme = input.use_https_scheme,
                               .invoke_key = input.invoke_key});
  if (!bundle) return std::unexpected(std::move(bundle.error()));
  std::string zoom;
  if (input.zoom_hotkeys_enabled) {
    auto rendered = zoom_hotkeys_script();
    if (!rendered) return std::unexpected(std::move(rendered.error()));
    zoom = std::move(*rendered);
  }

  std::vector<runtime::InitializationScript> scripts;
  scripts.reserve(5 + input.plugin_scripts.size() + input.plugin_global_api_scripts.size() +
                  input.webview_scripts.size());
  scripts.push_back({bootstrap_script(), true});
  scripts.push_back({input.invoke_script, true});
  scripts.push_back({std::move(*metadata), true});
  scripts.push_back({std::move(*bundle), true});
  scripts.insert(scripts.end(), input.plugin_scripts.begin(), input.plugin_scripts.end());
  for (const std::string& script : input.plugin_global_api_scripts) {
    scripts.push_back({script, true});
  }
  scripts.insert(scripts.end(), input.webview_scripts.begin(), input.webview_scripts.end());
  if (input.zoom_hotkeys_enabled) scripts.push_back({std::move(zoom), true});
  return scripts;
}

}  // namespace arvel::scripts
