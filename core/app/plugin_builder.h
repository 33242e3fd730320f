#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <nlohmann/json_fwd.hpp>

#include "core/app/plugin.h"
#include "core/ipc/command.h"

namespace arvel {

// Why `PluginBuilder::build` refused a plugin.
class PluginBuilderError {
 public:
  enum class Kind {
    ReservedName,  // the name is the framework's own: "arvel" or "core"
  };

  [[nodiscard]] static PluginBuilderError reserved_name(std::string name) {
    return PluginBuilderError(Kind::ReservedName, std::move(name));
  }

  [[nodiscard]] Kind kind() const { return m_kind; }
  // The plugin's name.
  [[nodiscard]] const std::string& name() const { return m_name; }
  // "plugin name `core` is reserved".
  [[nodiscard]] std::string message() const;

 private:
  PluginBuilderError(Kind kind, std::string name) : m_kind(kind), m_name(std::move(name)) {}
  Kind m_kind;
  std::string m_name;
};

// Which frames of a page a plugin's initialization script runs in.
enum class ScriptFrames { MainFrameOnly, AllFrames };

// Runs when the plugin is first initialised, with the application and the plugin's entry of the
// configuration's plugins map (null without one). An error fails the plugin's registration.
using PluginSetup = std::function<Result<void>(const AppHandle& app, const nlohmann::json& config)>;

// Builds a plugin from a name, commands and the hooks it wants:
//
//   auto notes = PluginBuilder("notes")
//                    .setup([](const AppHandle& app, const nlohmann::json&) -> Result<void> {
//                      app.manage(Notes{});
//                      return {};
//                    })
//                    .command("rename", Execution::Task,
//                             params(param::window(), param::value<std::string>("title")),
//                             [](const Window& window, std::string title) { ... })
//                    .build();
//
// The application initialises every plugin twice while it is built (when it is registered and
// when the store starts); the setup runs the first time only, and later initialisations do
// nothing. Hooks run on the threads their events come from (window and web-view hooks on the
// thread that built the window); an exception a hook throws is logged and stops there: a
// navigation hook that throws denies the navigation.
class PluginBuilder {
 public:
  explicit PluginBuilder(std::string name);

  PluginBuilder& setup(PluginSetup setup);
  // A command, declared as `CommandSet::add` declares it; a later command of the same name
  // replaces it.
  template <typename Body, typename... Params>
  PluginBuilder& command(std::string name, Execution execution, std::tuple<Params...> declared,
                         Body body) {
    m_parts.commands.add(std::move(name), execution, std::move(declared), std::move(body));
    return *this;
  }
  // A script added to every page after the bridge's own, before the page's scripts.
  PluginBuilder& initialization_script(std::string script,
                                       ScriptFrames frames = ScriptFrames::MainFrameOnly);
  // Called once a window or a web view is in the application's registry.
  PluginBuilder& on_window_created(std::function<void(const Window&)> hook);
  PluginBuilder& on_webview_created(std::function<void(const Webview&)> hook);
  // Whether a web view may navigate to a URL; every plugin must allow it.
  PluginBuilder& on_navigation(std::function<bool(const Webview&, const Url&)> hook);
  PluginBuilder& on_page_load(std::function<void(const Webview&, const PageLoadPayload&)> hook);
  // Every run event of the application, before the application's run callback sees it.
  PluginBuilder& on_event(std::function<void(const AppHandle&, const RunEvent&)> hook);

  // The plugin, for `Builder::plugin` or `AppHandle::plugin`. Takes what the builder holds.
  [[nodiscard]] std::expected<std::shared_ptr<Plugin>, PluginBuilderError> build();

  // What the builder has collected, handed whole to the plugin it builds.
  struct Parts {
    std::string name;
    PluginSetup setup;
    CommandSet commands;
    std::optional<runtime::InitializationScript> script;
    std::function<void(const Window&)> window_created;
    std::function<void(const Webview&)> webview_created;
    std::function<bool(const Webview&, const Url&)> navigation;
    std::function<void(const Webview&, const PageLoadPayload&)> page_load;
    std::function<void(const AppHandle&, const RunEvent&)> event;
  };

 private:
  Parts m_parts;
};

}  // namespace arvel
