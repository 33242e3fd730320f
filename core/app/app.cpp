/*
 * Builds and runs the application. Builder gathers the shell factory, plugins, setup hook, menu
 * factory, handlers and URI scheme protocols, and build() turns them into an AppManager, a Runtime
 * and an App. build() registers the schemes first, then installs the menu handlers and the app
 * menu. It then registers the nine core plugins, manages Env, PathResolver, Scopes and the channel
 * queue ahead of the channel plugin, and adds an optional tray icon. The caller's plugins come
 * last, and then all plugins are initialized. App sends each runtime event through handle(), which
 * runs setup on Ready, converts and dispatches the event, calls the user's callback and cleans up
 * on Exit.
 */
#include "core/app/app.h"

#include <array>

#include "core/app/app_plugin.h"
#include "core/app/command_manifest.h"
#include "core/app/scopes.h"
#include "core/event/event_plugin.h"
#include "core/image/image_plugin.h"
#include "core/ipc/channel_plugin.h"
#include "core/manager/app_manager.h"
#include "core/manager/tray_manager.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "core/menu/app_menu.h"
#include "core/menu/default_menu.h"
#include "core/menu/menu_plugin.h"
#include "core/path/path_plugin.h"
#include "core/path/path_resolver.h"
#include "core/resources/resources_plugin.h"
#include "core/scripts/initialization_scripts.h"
#include "core/tray/tray_icon.h"
#include "core/tray/tray_plugin.h"
#include "core/webview/webview.h"
#include "core/webview/webview_plugin.h"
#include "core/window/window_builder.h"
#include "core/window/window_plugin.h"
#include "runtime/platform/app_chrome.h"
#include "runtime/platform/web_engine.h"
#include "utils/fatal.h"
#include "utils/guard_user_call.h"
#include "utils/try.h"
#include "utils/z85.h"

namespace arvel {
namespace {

// The core command sets, in their registration order.
struct CorePluginEntry {
  std::string_view name;
  // Called once per build, so each App gets new core plugin instances.
  std::shared_ptr<Plugin> (*make)();
};
// core_plugin_names derives its list from this same table, so both stay in the same order.
constexpr std::array<CorePluginEntry, 9> k_core_plugins = {{
    {"path", make_path_plugin},
    {"event", make_event_plugin},
    {"window", make_window_plugin},
    {"webview", make_webview_plugin},
    {"app", make_app_plugin},
    {"resources", make_resources_plugin},
    {"image", make_image_plugin},
    {"menu", make_menu_plugin},
    {"tray", make_tray_plugin},
}};

// Draws 16 random bytes and Z85-encodes them. Z85 turns each 4 bytes into 5 characters, so the key
// is 20 characters long. An entropy failure ends the process rather than returning an error.
std::string draw_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  if (auto filled = entropy::fill(bytes); !filled) {
    fatal(Error(error::Csprng{filled.error()}).message());
  }
  return *z85::encode(bytes);
}

}  // namespace

const std::vector<std::string>& core_plugin_names() {
  // The static local is built on the first call only. Every later call returns the same vector.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& entry : k_core_plugins) out.emplace_back(entry.name);
    return out;
  }();
  return names;
}

// --- Builder ---

Builder::Builder()
    : m_invoke_key(draw_invoke_key()), m_invoke_script(scripts::invoke_script(m_invoke_key)) {}

Builder& Builder::shell(ShellFactory factory) {
  m_shell = std::move(factory);
  return *this;
}

Builder& Builder::plugin(std::shared_ptr<Plugin> plugin) {
  m_plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  m_setup = std::move(hook);
  return *this;
}

Builder& Builder::menu(MenuFactory factory) {
  m_menu = std::move(factory);
  return *this;
}

Builder& Builder::enable_macos_default_menu(bool enable) {
  m_enable_macos_default_menu = enable;
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  m_invoke_handler = std::move(handler);
  return *this;
}

Builder& Builder::channel_interceptor(ChannelInterceptor interceptor) {
  m_channel_interceptor = std::move(interceptor);
  return *this;
}

Builder& Builder::register_uri_scheme_protocol(std::string scheme, UriSchemeHandler handler) {
  // Wraps the synchronous handler as an asynchronous protocol whose responder is answered at once
  // with the handler's result.
  return register_asynchronous_uri_scheme_protocol(
      std::move(scheme),
      [handler = std::move(handler)](const AppHandle& app, const std::string& webview_label,
                                     runtime::platform::HttpRequest request,
                                     std::unique_ptr<runtime::platform::Responder> responder) {
        responder->respond(handler(app, webview_label, request));
      });
}

Builder& Builder::register_asynchronous_uri_scheme_protocol(std::string scheme,
                                                            UriSchemeProtocol protocol) {
  // insert_or_assign means a scheme registered twice keeps the last protocol.
  m_uri_scheme_protocols.insert_or_assign(std::move(scheme), std::move(protocol));
  return *this;
}

Result<App> Builder::build(Context context) {
  // The program that generates page bindings stops here, with the plugins declared.
  if (command_manifest_path()) write_command_manifest_and_exit(m_plugins);
  // A missing shell ends the process instead of returning an error result.
  if (!m_shell) fatal("no shell was given to the application builder");
  auto manager = std::make_shared<AppManager>(std::move(context), m_invoke_key);
  manager->set_invoke_script(m_invoke_script);
  manager->set_invoke_handler(std::move(m_invoke_handler));
  manager->set_channel_interceptor(std::move(m_channel_interceptor));
  // Before any web view is prepared: the first windows serve them too.
  for (auto& [scheme, protocol] : m_uri_scheme_protocols) {
    manager->webviews().register_uri_scheme_protocol(scheme, std::move(protocol));
  }
  // The shell factory is called exactly once here, and its shell is owned by the runtime.
  auto runtime = std::make_unique<runtime::Runtime>(m_shell());
  AppHandle handle(runtime->handle(), manager);
  const auto& settings = manager->config().plugins;

  // Menu activations reach the loop as application messages (a failed post is dropped); the Quit
  // item asks the application to exit, as the system's quit does.
  runtime->shell().chrome().set_menu_handlers(runtime::platform::MenuHandlers{
      .activated =
          [events = handle.runtime()](const std::string& id) {
            (void)events.send_event(EventLoopMessage(event_loop_messages::MenuEvent{id}));
          },
      .quit = [events = handle.runtime()] { (void)events.request_exit(0); }});
  // Predefined items name the application as the system knows it: by its package name.
  runtime::platform::set_application_name(manager->package_info().name);
  // The desktop knows the application by its identifier (its desktop file's name).
  runtime->shell().chrome().set_application_id(manager->config().identifier);
  // The default menu is used only when no menu factory was given and the flag is set. A given
  // factory always wins.
  if (!m_menu && m_enable_macos_default_menu) m_menu = default_menu;
  if (m_menu) {
    // ARVEL_TRY returns the factory's error from build() before any plugin is registered.
    auto menu = ARVEL_TRY(m_menu(handle));
    if (auto installed = init_app_menu(handle, menu); !installed) {
      return std::unexpected(std::move(installed.error()));
    }
  }

  // The first failed registration ends build() with that error, and the plugins after it are not
  // registered.
  for (const auto& entry : k_core_plugins) {
    std::shared_ptr<Plugin> plugin = entry.make();
    if (auto registered = manager->plugins().register_plugin(std::move(plugin), handle, settings);
        !registered) {
      return std::unexpected(registered.error());
    }
  }
  // Env must be in state before the next line, which reads it through state<Env>().
  handle.manage(Env::from_process());
  // Before any page exists: the path commands read the resolver from state.
  handle.manage(PathResolver::from_process(manager->config(), *handle.state<Env>()));
  // Web views with a data store identifier keep their website data under the application's data
  // directory, one directory per store.
  if (auto data = handle.state<PathResolver>()->directory(BaseDirectory::AppData)) {
    // With an AppData directory of /d, the root becomes /d/WebsiteDataStores. Without such a
    // directory, no root is set.
    runtime->shell().web().set_data_store_root((*data / "WebsiteDataStores").string());
  }
  // Scopes and the channel queue are managed before the channel plugin registers, so it can find
  // them in state.
  handle.manage_shared(std::make_shared<Scopes>());
  handle.manage_shared(std::make_shared<ChannelDataIpcQueue>());
  if (auto registered = manager->plugins().register_plugin(make_channel_plugin(), handle, settings);
      !registered) {
    return std::unexpected(registered.error());
  }
  if (const auto& tray = manager->config().app.tray_icon) {
    // The tray id falls back to "main" when the configuration gives none.
    TrayIconBuilder builder(tray->id.value_or("main"));
    builder.icon_as_template(tray->icon_as_template)
        .show_menu_on_left_click(tray->show_menu_on_left_click);
    if (manager->tray_icon()) builder.icon(*manager->tray_icon());
    if (tray->title) builder.title(*tray->title);
    if (tray->tooltip) builder.tooltip(*tray->tooltip);
    ARVEL_TRY(builder.build(handle));
  }
  // The caller's plugins register after every core plugin and the channel plugin. Moving them out
  // leaves m_plugins holding empty pointers, so build() consumes them.
  for (auto& plugin : m_plugins) {
    if (auto registered = manager->plugins().register_plugin(std::move(plugin), handle, settings);
        !registered) {
      return std::unexpected(registered.error());
    }
  }
  // Initialization runs only once every plugin has registered.
  if (auto initialized = manager->plugins().initialize_all(handle, settings); !initialized) {
    return std::unexpected(initialized.error());
  }
  // The setup hook moves into App and runs later, on the Ready event.
  return App(std::move(runtime), std::move(handle), std::move(m_setup));
}

Result<void> Builder::run(Context context) {
  // The empty callback ignores every event. App::run ends the process with std::exit, so control
  // does not come back here.
  auto app = ARVEL_TRY(build(std::move(context)));
  app.run([](const AppHandle&, const RunEvent&) {});
}

// --- App ---

App::App(std::unique_ptr<runtime::Runtime> runtime, AppHandle handle, SetupHook setup)
    : m_runtime(std::move(runtime)), m_handle(std::move(handle)), m_setup(std::move(setup)) {}

App::~App() {
  // Cleanup runs before the stores are emptied. Web views are taken before windows, and the taken
  // collections are discarded.
  if (!m_runtime) return;  // moved from
  m_handle.cleanup_before_exit();
  AppManager& manager = m_handle.manager();
  (void)manager.webviews().take_all();
  (void)manager.windows().take_all();
}

void App::run(RunCallback callback) {
  // std::exit ends the process with the loop's exit code, so run() never returns to its caller.
  const int code = run_return(std::move(callback));
  std::exit(code);
}

int App::run_return(RunCallback callback) {
  return m_runtime->run_return(
      [this, &callback](runtime::RunEvent event) { handle(std::move(event), callback); });
}

std::optional<int> App::pump(const RunCallback& callback) {
  // Each event the pump delivers goes through the same handle() path as run_return. The runtime's
  // result is returned unchanged.
  return m_runtime->pump(
      [this, &callback](runtime::RunEvent event) { handle(std::move(event), callback); });
}

Result<void> App::setup() {
  // The flag is set before any window is created, so it stays true even when setup fails partway.
  m_ran_setup = true;
  for (const auto& window : m_handle.manager().config().app.windows) {
    // Only configured windows marked create are built, each with its web view. The first failure
    // returns from setup().
    if (!window.create) continue;
    ARVEL_TRY(WindowBuilder::from_config(m_handle, window)
                  .with_webview(WebviewBuilder::from_config(window))
                  .build());
  }
  m_handle.manager().setup_assets(m_handle);
  // std::exchange empties m_setup, so the hook runs at most once.
  if (auto hook = std::exchange(m_setup, nullptr)) {
    auto done = guard_user_call("the setup hook", [&] { return hook(*this); });
    // Two failure layers: the outer error comes from guard_user_call around the call itself, and
    // the inner error is the hook's own failed result. Both become error::Setup.
    if (!done) return std::unexpected(error::Setup{std::move(done.error())});
    if (!*done) return std::unexpected(error::Setup{done->error().message()});
  }
  return {};
}

void App::handle(runtime::RunEvent event, const RunCallback& callback) {
  // Both flags are read before the event is moved into the conversion.
  const bool ready = std::holds_alternative<runtime::run_events::Ready>(event);
  const bool exit = std::holds_alternative<runtime::run_events::Exit>(event);
  if (ready) {
    // Setup finishes before the callback sees Ready. A setup failure ends the process.
    if (auto done = setup(); !done) fatal("Failed to setup app: " + done.error().message());
  }
  const RunEvent converted = on_event_loop_event(std::move(event));
  // The clean-up runs whatever the callback does.
  (void)guard_user_call("the application's run callback", [&] { callback(m_handle, converted); });
  // Cleanup on Exit follows the callback, so the callback still sees live state.
  if (exit) m_handle.cleanup_before_exit();
}

// g++ 12 reports the moved-from drag-and-drop variant inside the converted web-view event as
// possibly uninitialised; every alternative is constructed before it is read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
RunEvent App::on_event_loop_event(runtime::RunEvent event) {
  AppManager& manager = m_handle.manager();
  if (auto* window = std::get_if<runtime::run_events::WindowEvent>(&event)) {
    // On a Destroyed window, its web views are removed only if the window was still registered. A
    // repeated Destroyed for the same label leaves web views alone.
    if (std::holds_alternative<runtime::window_events::Destroyed>(window->event)) {
      if (manager.windows().remove(window->label)) {
        for (const auto& webview : manager.webviews().all()) {
          if (webview.window_label() == window->label) manager.webviews().remove(webview.label());
        }
      }
    }
  }
  // Maps each runtime event to the public RunEvent of the same kind. A UserEvent carrying an
  // EventLoopMessage becomes a menu or tray event, and any other user payload becomes
  // MainEventsCleared.
  RunEvent converted = std::visit(
      [](auto&& e) -> RunEvent {
        using E = std::decay_t<decltype(e)>;
        namespace rt = runtime::run_events;
        if constexpr (std::is_same_v<E, rt::Exit>) return run_events::Exit{};
        if constexpr (std::is_same_v<E, rt::ExitRequested>) {
          return run_events::ExitRequested{e.code, e.signal};
        }
        if constexpr (std::is_same_v<E, rt::WindowEvent>) {
          return run_events::WindowEvent{e.label, e.event};
        }
        if constexpr (std::is_same_v<E, rt::WebviewEvent>) {
          return run_events::WebviewEvent{e.label, e.event};
        }
        if constexpr (std::is_same_v<E, rt::Ready>) return run_events::Ready{};
        if constexpr (std::is_same_v<E, rt::Resumed>) return run_events::Resumed{};
        if constexpr (std::is_same_v<E, rt::MainEventsCleared>) {
          return run_events::MainEventsCleared{};
        }
        if constexpr (std::is_same_v<E, rt::Opened>) return run_events::Opened{e.urls};
        if constexpr (std::is_same_v<E, rt::Reopen>) {
          return run_events::Reopen{e.has_visible_windows};
        }
        if constexpr (std::is_same_v<E, rt::UserEvent>) {
          if (const auto* message = std::any_cast<EventLoopMessage>(&e.message)) {
            if (const auto* menu = std::get_if<event_loop_messages::MenuEvent>(message)) {
              return run_events::MenuEvent{menu->id};
            }
            // Any message that is not a menu event is read as the tray alternative.
            return run_events::TrayIconEvent{
                std::get<event_loop_messages::TrayIconEvent>(*message).event};
          }
          return run_events::MainEventsCleared{};
        }
      },
      std::move(event));
  // Menu and tray events are dispatched, and plugins see every converted event, all before
  // handle() calls the user's callback.
  if (const auto* menu = std::get_if<run_events::MenuEvent>(&converted)) {
    dispatch_menu_event(m_handle, *menu);
  }
  if (const auto* tray = std::get_if<run_events::TrayIconEvent>(&converted)) {
    manager.trays().dispatch(m_handle, tray->event);
  }
  manager.plugins().on_event(m_handle, converted);
  return converted;
}
#pragma GCC diagnostic pop

}  // namespace arvel
