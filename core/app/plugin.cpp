/*
 * Default bodies of Plugin's hooks: each does nothing and gives a neutral answer, so a plugin
 * overrides only the hooks it needs.
 */
#include "core/app/plugin.h"

#include <nlohmann/json.hpp>

namespace arvel {

Result<void> Plugin::initialize(const AppHandle&, const nlohmann::json&) { return {}; }
std::optional<runtime::InitializationScript> Plugin::initialization_script() const { return std::nullopt; }
std::optional<runtime::InitializationScript> Plugin::initialization_script_2() const { return std::nullopt; }
void Plugin::window_created(const Window&) {}
void Plugin::webview_created(const Webview&) {}
// By default a plugin allows every navigation.
bool Plugin::on_navigation(const Webview&, const Url&) { return true; }
void Plugin::on_page_load(const Webview&, const PageLoadPayload&) {}
void Plugin::on_event(const AppHandle&, const RunEvent&) {}
// False reports that this plugin handled no command.
bool Plugin::extend_api(Invoke&) { return false; }
const CommandSet* Plugin::commands() const {
  return nullptr;
}

}  // namespace arvel
