#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app_handle.h"
#include "core/app/context.h"
#include "core/app/plugin.h"
#include "core/app/run_event.h"
#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "runtime/runtime.h"

namespace arvel {

class App;

using SetupHook = std::function<Result<void>(App&)>;
using RunCallback = std::function<void(const AppHandle&, const RunEvent&)>;
using ShellFactory = std::function<std::unique_ptr<runtime::platform::Shell>()>;
// Builds the application menu while the application is built.
using MenuFactory = std::function<Result<Menu>(const AppHandle&)>;
// Answers a request to a URL scheme the application registered, from the web view labelled
// `webview_label`.
using UriSchemeHandler = std::function<runtime::platform::HttpResponse(
    const AppHandle& app, const std::string& webview_label,
    const runtime::platform::HttpRequest& request)>;

// A built application: the runtime (until `run` takes over the main thread) and the handle.
class App {
 public:
  App(App&&) noexcept = default;
  App& operator=(App&&) = delete;
  // An application dropped before its loop ended (a test, an embedder that pumps the loop)
  // releases its windows, web views, tray icons and resources: they hold the application, so the
  // manager would otherwise keep itself alive. The runtime then closes the native windows.
  ~App();

  [[nodiscard]] const AppHandle& handle() const { return m_handle; }
  [[nodiscard]] runtime::Runtime& runtime() { return *m_runtime; }

  // Runs the event loop on this (the main) thread until the application exits, then ends the
  // process with the loop's exit code.
  [[noreturn]] void run(RunCallback callback);
  // The same, returning the exit code instead of ending the process.
  int run_return(RunCallback callback);
  // Handles what is pending and returns; the exit code once the loop has ended. For tests.
  std::optional<int> pump(const RunCallback& callback);

 private:
  friend class Builder;
  App(std::unique_ptr<runtime::Runtime> runtime, AppHandle handle, SetupHook setup);

  // Turns a runtime event into the application's, after the registries and before plugins.
  RunEvent on_event_loop_event(runtime::RunEvent event);
  void handle(runtime::RunEvent event, const RunCallback& callback);
  Result<void> setup();

  std::unique_ptr<runtime::Runtime> m_runtime;
  AppHandle m_handle;
  SetupHook m_setup;
  bool m_ran_setup = false;
};

// Collects an application's settings, then builds it from its context.
class Builder {
 public:
  // Draws the invoke key from the operating system's random source (fatal when it fails).
  Builder();

  // The shell whose event loop the application runs on.
  Builder& shell(ShellFactory factory);
  Builder& plugin(std::shared_ptr<Plugin> plugin);
  Builder& setup(SetupHook hook);
  // The application menu, built and installed before the plugins are registered. Without one
  // the default menu is installed, unless it is disabled here.
  Builder& menu(MenuFactory factory);
  Builder& enable_macos_default_menu(bool enable);
  // The application's own commands (those without the "plugin:" prefix).
  Builder& invoke_handler(InvokeHandler handler);
  // Sees every channel message before it is delivered; true when it took the message.
  Builder& channel_interceptor(ChannelInterceptor interceptor);
  // Serves `scheme` ("myapp" for "myapp://...") in every web view, the configured windows'
  // first pages included: the handler runs on the main thread and answers at once. Pages of a
  // registered scheme are the application's own content: their commands are checked as local.
  // Registering a scheme again replaces the earlier handler.
  Builder& register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler);
  // The same for a handler that answers later: it gets the responder, which it may call from
  // any thread once the answer is ready.
  Builder& register_asynchronous_uri_scheme_protocol(std::string scheme,
                                                     UriSchemeProtocol protocol);

  [[nodiscard]] const std::string& invoke_key() const { return m_invoke_key; }

  // Builds the application: manager, runtime, URI scheme protocols, core plugins, state, tray
  // icon, plugin start. The windows of the configuration are created when the loop starts, then
  // the asset store's `setup` runs, then the setup hook.
  [[nodiscard]] Result<App> build(Context context);
  // Builds, then runs with a callback that ignores every event; returns only if building fails.
  Result<void> run(Context context);

 private:
  std::string m_invoke_key;
  std::string m_invoke_script;
  ShellFactory m_shell;
  std::vector<std::shared_ptr<Plugin>> m_plugins;
  SetupHook m_setup;
  MenuFactory m_menu;
  bool m_enable_macos_default_menu = true;
  InvokeHandler m_invoke_handler;
  ChannelInterceptor m_channel_interceptor;
  std::map<std::string, UriSchemeProtocol> m_uri_scheme_protocols;
};

// The names of the framework's core plugins, in registration order.
[[nodiscard]] const std::vector<std::string>& core_plugin_names();

}  // namespace arvel
