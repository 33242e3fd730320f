#include "core/manager/app_manager.h"

namespace arvel {

// --- WindowManager ---

std::optional<Window> WindowManager::get(const std::string& label) const {
  std::lock_guard lock(m_mutex);
  auto it = m_windows.find(label);
  if (it == m_windows.end()) return std::nullopt;
  return it->second;
}

bool WindowManager::contains(const std::string& label) const {
  std::lock_guard lock(m_mutex);
  return m_windows.contains(label);
}

void WindowManager::insert(const Window& window) {
  std::lock_guard lock(m_mutex);
  m_windows.insert_or_assign(window.label(), window);
}

bool WindowManager::remove(const std::string& label) {
  std::lock_guard lock(m_mutex);
  return m_windows.erase(label) > 0;
}

std::vector<Window> WindowManager::all() const {
  std::lock_guard lock(m_mutex);
  std::vector<Window> out;
  for (const auto& [label, window] : m_windows) out.push_back(window);
  return out;
}

// --- WebviewManager ---

std::optional<Webview> WebviewManager::get(const std::string& label) const {
  std::lock_guard lock(m_mutex);
  auto it = m_webviews.find(label);
  if (it == m_webviews.end()) return std::nullopt;
  return it->second;
}

bool WebviewManager::contains(const std::string& label) const {
  std::lock_guard lock(m_mutex);
  return m_webviews.contains(label);
}

void WebviewManager::insert(const Webview& webview) {
  std::lock_guard lock(m_mutex);
  m_webviews.insert_or_assign(webview.label(), webview);
}

bool WebviewManager::remove(const std::string& label) {
  std::lock_guard lock(m_mutex);
  return m_webviews.erase(label) > 0;
}

std::vector<Webview> WebviewManager::all() const {
  std::lock_guard lock(m_mutex);
  std::vector<Webview> out;
  for (const auto& [label, webview] : m_webviews) out.push_back(webview);
  return out;
}

void WebviewManager::register_uri_scheme_protocol(const std::string& scheme,
                                                  UriSchemeProtocol protocol) {
  std::lock_guard lock(m_protocols_mutex);
  m_protocols.insert_or_assign(scheme, std::move(protocol));
}

std::map<std::string, UriSchemeProtocol> WebviewManager::uri_scheme_protocols() const {
  std::lock_guard lock(m_protocols_mutex);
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
      m_windows(std::move(context.default_window_icon)),
      m_webviews(std::move(invoke_key)) {}

}  // namespace arvel
