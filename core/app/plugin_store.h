#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/plugin.h"
#include "utils/config/config.h"

namespace arvel {

// The application's plugins, in registration order. Hooks run with the store's lock held, so a
// plugin's hook must not register plugins. Lock order: taken alone.
class PluginStore {
 public:
  // Initialises `plugin` with its settings and stores it at the end, replacing any plugin of the
  // same name; on failure drops it and returns `PluginInitialization`.
  Result<void> register_plugin(std::shared_ptr<Plugin> plugin, const AppHandle& app,
                               const config::PluginConfig& settings);
  // Initialises every plugin in store order; the first failure is returned.
  Result<void> initialize_all(const AppHandle& app, const config::PluginConfig& settings);

  [[nodiscard]] std::vector<std::string> names() const;
  [[nodiscard]] std::shared_ptr<Plugin> find(std::string_view name) const;

  void on_event(const AppHandle& app, const RunEvent& event) const;
  // False at the first plugin that denies.
  bool on_navigation(const Webview& webview, const Url& url) const;
  void on_page_load(const Webview& webview, const PageLoadPayload& payload) const;
  void window_created(const Window& window) const;
  void webview_created(const Webview& webview) const;
  // Every plugin's initialization scripts, in store order.
  [[nodiscard]] std::vector<runtime::InitializationScript> initialization_scripts() const;

 private:
  static Result<void> initialize(Plugin& plugin, const AppHandle& app,
                                 const config::PluginConfig& settings);

  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Plugin>> m_plugins;
};

}  // namespace arvel
