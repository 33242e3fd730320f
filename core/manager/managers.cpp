/*
 * Implements the web-view manager's URI scheme registry and builds the application manager.
 * Protocols sit in a map keyed by scheme behind their own mutex, and a registration under a scheme
 * that is already taken replaces the old one. The `AppManager` constructor moves each part of the
 * context into its members and creates the registries on the heap. The listener registry receives
 * the web-view registry, which is declared before it and so is built first.
 */
#include "core/manager/app_manager.h"

#include "core/event/listeners.h"
#include "core/manager/menu_manager.h"
#include "core/manager/tray_manager.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "core/protocol/webview_url.h"

namespace arvel {

// --- WebviewManager ---

void WebviewManager::register_uri_scheme_protocol(const std::string& scheme,
                                                  UriSchemeProtocol protocol) {
  std::lock_guard lock(m_protocols_mutex);
  m_protocols.insert_or_assign(scheme, std::move(protocol));
}

std::map<std::string, UriSchemeProtocol> WebviewManager::uri_scheme_protocols() const {
  std::lock_guard lock(m_protocols_mutex);
  // Returns a copy, so callers can walk the protocols without holding the lock.
  return m_protocols;
}

bool WebviewManager::has_uri_scheme_protocol(std::string_view scheme) const {
  std::lock_guard lock(m_protocols_mutex);
  return m_protocols.contains(std::string(scheme));
}

// --- AppManager ---

AppManager::AppManager(Context context, std::string invoke_key)
    : m_config(std::move(context.config)),
      m_package_info(std::move(context.package_info)),
      m_authority(std::move(context.runtime_authority)),
      m_assets(std::move(context.assets)),
      m_pattern(context.pattern),
      m_tray_icon(std::move(context.tray_icon)),
      m_windows(std::make_unique<WindowManager>(std::move(context.default_window_icon))),
      m_webviews(std::make_unique<WebviewManager>(std::move(invoke_key))),
      m_menus(std::make_unique<MenuManager>()),
      m_listeners(std::make_unique<Listeners>(*m_webviews)),
      m_trays(std::make_unique<TrayManager>()),
      m_base_url(protocol::base_url(m_config)) {
  // Without plugin scripts the list stays empty; each script view is copied into an owned string.
  if (context.plugin_global_api_scripts) {
    for (std::string_view script : *context.plugin_global_api_scripts) {
      m_plugin_global_api_scripts.emplace_back(script);
    }
  }
}

// Defined here, where the registry types are complete, which `unique_ptr` needs in order to delete
// them.
AppManager::~AppManager() = default;

}  // namespace arvel
