#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app/plugin.h"
#include "utils/config/config.h"

namespace arvel {

// The application's plugins, in registration order. The lock guards the list only: every hook runs
// on a snapshot taken under it and released before the first call, so a hook may build windows,
// read the store or register plugins. A hook that throws is logged and counts as the default
// answer; the other plugins' hooks still run. Lock order: taken alone, never while a hook runs.
class PluginStore {
 public:
  // Initialises `plugin` with its settings (outside the lock) and stores it at the end, replacing
  // any plugin of the same name; on failure, a thrown exception included, drops it and returns
  // `PluginInitialization`.
  Result<void> register_plugin(std::shared_ptr<Plugin> plugin, const AppHandle& app,
                               const config::PluginConfig& settings);
  // Initialises every plugin in store order; the first failure is returned.
  Result<void> initialize_all(const AppHandle& app, const config::PluginConfig& settings);

  [[nodiscard]] std::vector<std::string> names() const;
  [[nodiscard]] std::shared_ptr<Plugin> find(std::string_view name) const;

  void on_event(const AppHandle& app, const RunEvent& event) const;
  // False at the first plugin that denies or throws.
  bool on_navigation(const Webview& webview, const Url& url) const;
  void on_page_load(const Webview& webview, const PageLoadPayload& payload) const;
  void window_created(const Window& window) const;
  void webview_created(const Webview& webview) const;
  // Every plugin's initialization scripts, in store order.
  [[nodiscard]] std::vector<runtime::InitializationScript> initialization_scripts() const;
  // Hands `invoke` to the first plugin named `name`: nothing when there is none, else whether the
  // plugin knew the command. A handler that throws has answered: the request is rejected with
  // the exception's text.
  std::optional<bool> extend_api(std::string_view name, Invoke& invoke) const;

 private:
  static Result<void> initialize(Plugin& plugin, const AppHandle& app,
                                 const config::PluginConfig& settings);
  // A copy of the list, taken under the lock.
  [[nodiscard]] std::vector<std::shared_ptr<Plugin>> snapshot() const;

  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Plugin>> m_plugins;
};

}  // namespace arvel
