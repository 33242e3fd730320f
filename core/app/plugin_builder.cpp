/*
 * Turns what PluginBuilder gathered into a BuiltPlugin. build() checks the name and moves the
 * whole Parts record into the plugin. Every optional hook is skipped when unset and otherwise runs
 * through run_hook, which logs any exception under the arvel::plugin target and returns a
 * fallback, so a throwing hook never reaches its caller. Setup is guarded by an atomic flag and
 * runs at most once.
 */
#include "core/app/plugin_builder.h"

#include <atomic>
#include <exception>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "utils/log.h"

namespace arvel {
namespace {

constexpr std::string_view k_target = "arvel::plugin";

// Runs a hook of plugin `plugin`; an exception it throws is logged and gives `fallback`.
template <typename R, typename F>
R run_hook(const std::string& plugin, std::string_view hook, R fallback, F&& call) {
  try {
    return std::forward<F>(call)();
  } catch (const std::exception& e) {
    log::error(k_target, "the {} hook of plugin `{}` failed: {}", hook, plugin, e.what());
  } catch (...) {
    log::error(k_target, "the {} hook of plugin `{}` failed", hook, plugin);
  }
  return fallback;
}

// Wraps a void hook in a lambda returning true so that the value-returning overload does the
// catching; the fallback is discarded.
template <typename F>
void run_hook(const std::string& plugin, std::string_view hook, F&& call) {
  run_hook(plugin, hook, true, [&] {
    std::forward<F>(call)();
    return true;
  });
}

// A plugin made by `PluginBuilder`.
class BuiltPlugin final : public Plugin {
 public:
  explicit BuiltPlugin(PluginBuilder::Parts parts) : m_parts(std::move(parts)) {}

  [[nodiscard]] std::string name() const override { return m_parts.name; }

  // Only the first initialisation runs the setup: the application initialises every plugin
  // again when its store starts.
  Result<void> initialize(const AppHandle& app, const nlohmann::json& config) override {
    // exchange sets the flag and returns its old value, so a second or concurrent call succeeds
    // without running setup, even when the first setup failed.
    if (m_initialized.exchange(true)) return {};
    if (!m_parts.setup) return {};
    try {
      return m_parts.setup(app, config);
    } catch (const std::exception& e) {
      // An exception from setup becomes an Anyhow error, which fails the plugin's registration.
      return std::unexpected(error::Anyhow{e.what()});
    } catch (...) {
      return std::unexpected(error::Anyhow{"the setup hook threw"});
    }
  }

  [[nodiscard]] std::optional<runtime::InitializationScript> initialization_script()
      const override {
    // Only the first script hook is overridden; initialization_script_2 keeps the base's empty
    // answer.
    return m_parts.script;
  }

  void window_created(const Window& window) override {
    if (!m_parts.window_created) return;
    run_hook(m_parts.name, "window-created", [&] { m_parts.window_created(window); });
  }
  void webview_created(const Webview& webview) override {
    if (!m_parts.webview_created) return;
    run_hook(m_parts.name, "webview-created", [&] { m_parts.webview_created(webview); });
  }
  bool on_navigation(const Webview& webview, const Url& url) override {
    if (!m_parts.navigation) return true;
    // The fallback false means a navigation hook that throws denies the navigation.
    return run_hook(m_parts.name, "navigation", false,
                    [&] { return m_parts.navigation(webview, url); });
  }
  void on_page_load(const Webview& webview, const PageLoadPayload& payload) override {
    if (!m_parts.page_load) return;
    run_hook(m_parts.name, "page-load", [&] { m_parts.page_load(webview, payload); });
  }
  void on_event(const AppHandle& app, const RunEvent& event) override {
    if (!m_parts.event) return;
    run_hook(m_parts.name, "event", [&] { m_parts.event(app, event); });
  }
  bool extend_api(Invoke& invoke) override { return m_parts.commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_parts.commands; }

 private:
  // Const after construction: hooks cannot be replaced once the plugin is built.
  const PluginBuilder::Parts m_parts;
  std::atomic<bool> m_initialized{false};
};

}  // namespace

std::string PluginBuilderError::message() const {
  switch (m_kind) {
    case Kind::ReservedName:
      return fmt::format("plugin name `{}` is reserved", m_name);
  }
  // Reached only for a Kind value outside the enumerators.
  return {};
}

PluginBuilder::PluginBuilder(std::string name) {
  m_parts.name = std::move(name);
}

PluginBuilder& PluginBuilder::setup(PluginSetup setup) {
  m_parts.setup = std::move(setup);
  return *this;
}

PluginBuilder& PluginBuilder::initialization_script(std::string script, ScriptFrames frames) {
  // The flag is true for MainFrameOnly and false for AllFrames.
  m_parts.script =
      runtime::InitializationScript{std::move(script), frames == ScriptFrames::MainFrameOnly};
  return *this;
}

PluginBuilder& PluginBuilder::on_window_created(std::function<void(const Window&)> hook) {
  m_parts.window_created = std::move(hook);
  return *this;
}

PluginBuilder& PluginBuilder::on_webview_created(std::function<void(const Webview&)> hook) {
  m_parts.webview_created = std::move(hook);
  return *this;
}

PluginBuilder& PluginBuilder::on_navigation(std::function<bool(const Webview&, const Url&)> hook) {
  m_parts.navigation = std::move(hook);
  return *this;
}

PluginBuilder& PluginBuilder::on_page_load(
    std::function<void(const Webview&, const PageLoadPayload&)> hook) {
  m_parts.page_load = std::move(hook);
  return *this;
}

PluginBuilder& PluginBuilder::on_event(
    std::function<void(const AppHandle&, const RunEvent&)> hook) {
  m_parts.event = std::move(hook);
  return *this;
}

std::expected<std::shared_ptr<Plugin>, PluginBuilderError> PluginBuilder::build() {
  // The comparison is exact, so a name such as "Arvel" or "core-x" is accepted.
  if (m_parts.name == "arvel" || m_parts.name == "core") {
    return std::unexpected(PluginBuilderError::reserved_name(m_parts.name));
  }
  // The parts move into the plugin and the builder is reset to empty Parts, including an empty
  // name.
  return std::make_shared<BuiltPlugin>(std::exchange(m_parts, Parts{}));
}

}  // namespace arvel
