/*
 * Keeps the application's plugins in a mutex-guarded list and passes each lifecycle hook on to
 * them. Each public call copies the list under the lock through `snapshot`, then runs the plugins'
 * code unlocked, wrapped by `guard_user_call`, so a hook that throws is logged and gives an empty
 * result while the other plugins still run. `register_plugin` and `initialize_all` share
 * `initialize`. Navigation needs every plugin's consent, scripts are collected, and commands go to
 * the plugin found by name.
 */
#include "core/app/plugin_store.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/ipc/invoke.h"
#include "core/webview/webview.h"
#include "utils/guard_user_call.h"

namespace arvel {
namespace {

// Names a hook of a plugin for the log; formatted only when the hook threw.
auto hook_of(const char* hook, const Plugin& plugin) {
  // The plugin is captured by reference, so the lambda must not outlive the call it labels; the
  // text is built only when the lambda is called.
  return [hook, &plugin] { return fmt::format("the {} hook of plugin `{}`", hook, plugin.name()); };
}

}  // namespace

Result<void> PluginStore::initialize(Plugin& plugin, const AppHandle& app,
                                     const config::PluginConfig& settings) {
  const std::string name = plugin.name();
  auto it = settings.find(name);
  // A plugin without an entry gets JSON null; otherwise its settings value is re-read from its
  // JSON text into an nlohmann value of its own.
  const nlohmann::json config = it == settings.end() ? nlohmann::json(nullptr)
                                                     : nlohmann::json::parse(it->second.dump());
  auto done = guard_user_call(hook_of("initialize", plugin),
                              [&] { return plugin.initialize(app, config); });
  // An empty `done` means `initialize` threw; the caught error becomes the cause.
  if (!done) return std::unexpected(error::PluginInitialization{name, std::move(done.error())});
  // `*done` is the plugin's own result: a refusal is reported by its message.
  if (!*done) return std::unexpected(error::PluginInitialization{name, done->error().message()});
  return {};
}

// Returns a copy so callers can iterate and call hooks without holding `m_mutex`.
std::vector<std::shared_ptr<Plugin>> PluginStore::snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_plugins;
}

Result<void> PluginStore::register_plugin(std::shared_ptr<Plugin> plugin, const AppHandle& app,
                                          const config::PluginConfig& settings) {
  // Initialised before the store is locked: `initialize` is the plugin's own code and may read
  // the store (build a window, which collects every plugin's scripts).
  if (auto done = initialize(*plugin, app, settings); !done) return done;
  const std::string name = plugin->name();
  std::lock_guard lock(m_mutex);
  // Erase then append: registering `b` into [a, b, c] gives [a, c, b], so a replaced plugin moves
  // to the end. A failed initialisation has already returned above, leaving any old plugin of that
  // name in place.
  std::erase_if(m_plugins, [&](const auto& p) { return p->name() == name; });
  m_plugins.push_back(std::move(plugin));
  return {};
}

Result<void> PluginStore::initialize_all(const AppHandle& app,
                                         const config::PluginConfig& settings) {
  // Stops at the first failing plugin; later plugins are not initialised.
  for (const auto& plugin : snapshot()) {
    if (auto done = initialize(*plugin, app, settings); !done) return done;
  }
  return {};
}

std::vector<std::string> PluginStore::names() const {
  std::vector<std::string> names;
  for (const auto& plugin : snapshot()) names.push_back(plugin->name());
  return names;
}

std::shared_ptr<Plugin> PluginStore::find(std::string_view name) const {
  for (const auto& plugin : snapshot()) {
    if (plugin->name() == name) return plugin;
  }
  return nullptr;
}

void PluginStore::on_event(const AppHandle& app, const RunEvent& event) const {
  for (const auto& plugin : snapshot()) {
    (void)guard_user_call(hook_of("on_event", *plugin), [&] { plugin->on_event(app, event); });
  }
}

bool PluginStore::on_navigation(const Webview& webview, const Url& url) const {
  // A hook that throws has not allowed the navigation.
  for (const auto& plugin : snapshot()) {
    auto allowed = guard_user_call(hook_of("on_navigation", *plugin),
                                   [&] { return plugin->on_navigation(webview, url); });
    // `value_or(false)` turns a throw into a denial, and the loop stops there, so later plugins
    // are not asked.
    if (!allowed.value_or(false)) return false;
  }
  return true;
}

void PluginStore::on_page_load(const Webview& webview, const PageLoadPayload& payload) const {
  for (const auto& plugin : snapshot()) {
    (void)guard_user_call(hook_of("on_page_load", *plugin),
                          [&] { plugin->on_page_load(webview, payload); });
  }
}

void PluginStore::window_created(const Window& window) const {
  for (const auto& plugin : snapshot()) {
    (void)guard_user_call(hook_of("window_created", *plugin),
                          [&] { plugin->window_created(window); });
  }
}

void PluginStore::webview_created(const Webview& webview) const {
  for (const auto& plugin : snapshot()) {
    (void)guard_user_call(hook_of("webview_created", *plugin),
                          [&] { plugin->webview_created(webview); });
  }
}

std::vector<runtime::InitializationScript> PluginStore::initialization_scripts() const {
  std::vector<runtime::InitializationScript> scripts;
  auto add = [&](const char* hook, const Plugin& plugin, auto member) {
    // `member` points to one of the two script hooks; a script is added only when the hook did not
    // throw and returned a value. Each plugin adds zero, one or two scripts, the first hook's
    // before the second's.
    auto script = guard_user_call(hook_of(hook, plugin), [&] { return (plugin.*member)(); });
    if (script && *script) scripts.push_back(std::move(**script));
  };
  for (const auto& plugin : snapshot()) {
    add("initialization_script", *plugin, &Plugin::initialization_script);
    add("initialization_script_2", *plugin, &Plugin::initialization_script_2);
  }
  return scripts;
}

std::optional<bool> PluginStore::extend_api(std::string_view name, Invoke& invoke) const {
  const std::shared_ptr<Plugin> plugin = find(name);
  // An unknown name yields `std::nullopt`, which is distinct from a plugin that returned false.
  if (!plugin) return std::nullopt;
  // A copy: the handler may move the invoke's resolver away before it throws.
  const InvokeResolver resolver = invoke.resolver;
  auto handled = guard_user_call(
      [&] { return fmt::format("the command handler of plugin `{}`", plugin->name()); },
      [&] { return plugin->extend_api(invoke); });
  if (!handled) {
    // The thrown error goes to the copied resolver, and true is returned because the request has
    // now been answered.
    resolver.reject(std::move(handled.error()));
    return true;
  }
  return *handled;
}

}  // namespace arvel
