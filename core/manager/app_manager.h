#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/app/context.h"
#include "core/app/plugin_store.h"
#include "core/app/state_manager.h"
#include "core/ipc/channel.h"
#include "core/resources/resource_table.h"

namespace arvel {

struct Invoke;
class Listeners;
class MenuManager;
class TrayManager;
class WebviewManager;
class WindowManager;

// The application's own command handler: true when it knew the command (and then owns the
// answer).
using InvokeHandler = std::function<bool(Invoke&)>;

// Everything the application owns, shared by every handle: configuration, package information,
// the access list, the asset store, plugins, state and the registries.
class AppManager {
 public:
  AppManager(Context context, std::string invoke_key);
  ~AppManager();
  AppManager(const AppManager&) = delete;
  AppManager& operator=(const AppManager&) = delete;

  [[nodiscard]] const config::Config& config() const { return m_config; }
  [[nodiscard]] const PackageInfo& package_info() const { return m_package_info; }
  [[nodiscard]] const Assets& assets() const { return *m_assets; }
  // Runs the asset store's own `setup`, once, in the application's setup step.
  void setup_assets(const AppHandle& app) { m_assets->setup(app); }
  [[nodiscard]] Pattern pattern() const { return m_pattern; }
  [[nodiscard]] const std::optional<Image>& tray_icon() const { return m_tray_icon; }

  // The access list, behind the authority lock. Lock order: the authority, then a window.
  [[nodiscard]] std::mutex& authority_mutex() { return m_authority_mutex; }
  [[nodiscard]] RuntimeAuthority& authority() { return m_authority; }

  [[nodiscard]] PluginStore& plugins() { return m_plugins; }
  [[nodiscard]] StateManager& state() { return m_state; }
  [[nodiscard]] WindowManager& windows() { return *m_windows; }
  [[nodiscard]] WebviewManager& webviews() { return *m_webviews; }
  // Installed menus, the application menu and the menu-event listeners.
  [[nodiscard]] MenuManager& menus() { return *m_menus; }
  // The event bus: native handlers and the web listeners of every page.
  [[nodiscard]] Listeners& listeners() { return *m_listeners; }

  // The live tray icons, their handlers and the tray listeners.
  [[nodiscard]] TrayManager& trays() { return *m_trays; }

  // Native objects of the whole application (tray icons).
  [[nodiscard]] ResourceTable& resources_table() { return m_resources; }

  [[nodiscard]] bool restart_on_exit() const { return m_restart_on_exit.load(); }

  // The address the application resolves its window content against.
  [[nodiscard]] const Url& base_url() const { return m_base_url; }

  // Set while the application is built, read-only afterwards.
  void set_invoke_handler(InvokeHandler handler) { m_invoke_handler = std::move(handler); }
  [[nodiscard]] const InvokeHandler& invoke_handler() const { return m_invoke_handler; }
  void set_channel_interceptor(ChannelInterceptor interceptor) {
    m_channel_interceptor = std::move(interceptor);
  }
  [[nodiscard]] const ChannelInterceptor& channel_interceptor() const {
    return m_channel_interceptor;
  }
  // The bridge script of every page, rendered with the invoke key when the builder was made.
  void set_invoke_script(std::string script) { m_invoke_script = std::move(script); }
  [[nodiscard]] const std::string& invoke_script() const { return m_invoke_script; }
  // Scripts of the plugins' page APIs that the context carries, added to every page.
  [[nodiscard]] const std::vector<std::string>& plugin_global_api_scripts() const {
    return m_plugin_global_api_scripts;
  }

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
  // The registries live behind pointers so that this header needs only their names.
  std::unique_ptr<WindowManager> m_windows;
  std::unique_ptr<WebviewManager> m_webviews;
  std::unique_ptr<MenuManager> m_menus;
  std::unique_ptr<Listeners> m_listeners;  // after the web-view registry it reads
  ResourceTable m_resources;
  std::unique_ptr<TrayManager> m_trays;
  std::atomic<bool> m_restart_on_exit{false};
  Url m_base_url;
  InvokeHandler m_invoke_handler;
  ChannelInterceptor m_channel_interceptor;
  std::string m_invoke_script;
  std::vector<std::string> m_plugin_global_api_scripts;
};

}  // namespace arvel
