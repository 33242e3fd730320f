#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "core/app/context.h"
#include "core/app/plugin_store.h"
#include "core/app/state_manager.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"

namespace arvel {

// Everything the application owns, shared by every handle: configuration, package information,
// the access list, the asset store, plugins, state and the registries.
class AppManager {
 public:
  AppManager(Context context, std::string invoke_key);

  [[nodiscard]] const config::Config& config() const { return m_config; }
  [[nodiscard]] const PackageInfo& package_info() const { return m_package_info; }
  [[nodiscard]] const Assets& assets() const { return *m_assets; }
  [[nodiscard]] Pattern pattern() const { return m_pattern; }
  [[nodiscard]] const std::optional<Image>& tray_icon() const { return m_tray_icon; }

  // The access list, behind the authority lock. Lock order: the authority, then a window.
  [[nodiscard]] std::mutex& authority_mutex() { return m_authority_mutex; }
  [[nodiscard]] RuntimeAuthority& authority() { return m_authority; }

  [[nodiscard]] PluginStore& plugins() { return m_plugins; }
  [[nodiscard]] StateManager& state() { return m_state; }
  [[nodiscard]] WindowManager& windows() { return m_windows; }
  [[nodiscard]] WebviewManager& webviews() { return m_webviews; }

  [[nodiscard]] bool restart_on_exit() const { return m_restart_on_exit.load(); }

 private:
  config::Config m_config;
  PackageInfo m_package_info;
  std::mutex m_authority_mutex;
  RuntimeAuthority m_authority;
  std::unique_ptr<Assets> m_assets;
  Pattern m_pattern;
  std::optional<Image> m_tray_icon;
  PluginStore m_plugins;
  StateManager m_state;
  WindowManager m_windows;
  WebviewManager m_webviews;
  std::atomic<bool> m_restart_on_exit{false};
};

}  // namespace arvel
