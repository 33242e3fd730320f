#include "core/app/plugin_store.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace arvel {

Result<void> PluginStore::initialize(Plugin& plugin, const AppHandle& app,
                                     const config::PluginConfig& settings) {
  const std::string name = plugin.name();
  auto it = settings.find(name);
  const nlohmann::json config = it == settings.end() ? nlohmann::json(nullptr)
                                                     : nlohmann::json::parse(it->second.dump());
  if (auto done = plugin.initialize(app, config); !done) {
    return std::unexpected(error::PluginInitialization{name, done.error().message()});
  }
  return {};
}

Result<void> PluginStore::register_plugin(std::shared_ptr<Plugin> plugin, const AppHandle& app,
                                          const config::PluginConfig& settings) {
  std::lock_guard lock(m_mutex);
  if (auto done = initialize(*plugin, app, settings); !done) return done;
  const std::string name = plugin->name();
  std::erase_if(m_plugins, [&](const auto& p) { return p->name() == name; });
  m_plugins.push_back(std::move(plugin));
  return {};
}

Result<void> PluginStore::initialize_all(const AppHandle& app,
                                         const config::PluginConfig& settings) {
  std::lock_guard lock(m_mutex);
  for (const auto& plugin : m_plugins) {
    if (auto done = initialize(*plugin, app, settings); !done) return done;
  }
  return {};
}

std::vector<std::string> PluginStore::names() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> names;
  for (const auto& plugin : m_plugins) names.push_back(plugin->name());
  return names;
}

std::shared_ptr<Plugin> PluginStore::find(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  for (const auto& plugin : m_plugins) {
    if (plugin->name() == name) return plugin;
  }
  return nullptr;
}

void PluginStore::on_event(const AppHandle& app, const RunEvent& event) const {
  std::lock_guard lock(m_mutex);
  for (const auto& plugin : m_plugins) plugin->on_event(app, event);
}

bool PluginStore::on_navigation(const Webview& webview, const Url& url) const {
  std::lock_guard lock(m_mutex);
  return std::all_of(m_plugins.begin(), m_plugins.end(),
                     [&](const auto& plugin) { return plugin->on_navigation(webview, url); });
}

void PluginStore::on_page_load(const Webview& webview, const PageLoadPayload& payload) const {
  std::lock_guard lock(m_mutex);
  for (const auto& plugin : m_plugins) plugin->on_page_load(webview, payload);
}

void PluginStore::window_created(const Window& window) const {
  std::lock_guard lock(m_mutex);
  for (const auto& plugin : m_plugins) plugin->window_created(window);
}

void PluginStore::webview_created(const Webview& webview) const {
  std::lock_guard lock(m_mutex);
  for (const auto& plugin : m_plugins) plugin->webview_created(webview);
}

std::vector<runtime::InitializationScript> PluginStore::initialization_scripts() const {
  std::lock_guard lock(m_mutex);
  std::vector<runtime::InitializationScript> scripts;
  for (const auto& plugin : m_plugins) {
    if (auto script = plugin->initialization_script()) scripts.push_back(std::move(*script));
    if (auto script = plugin->initialization_script_2()) scripts.push_back(std::move(*script));
  }
  return scripts;
}

}  // namespace arvel
