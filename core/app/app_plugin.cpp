/*
 * Builds the "app" plugin, a fixed command set filled in its constructor. The identity commands
 * read the manager's package info and configuration, or compiled-in values. The action commands
 * forward to the runtime handle and convert its results through `runtime_result`. `extend_api`
 * dispatches each invoke through the set, and `commands()` exposes the same set to anything that
 * describes the plugin's commands.
 */
#include "core/app/app_plugin.h"

#include <optional>
#include <string>
#include <vector>

#include "core/app/bundle_marker.h"
#include "core/ipc/command.h"
#include "core/manager/app_manager.h"
#include "core/manager/window_manager.h"
#include "core/webview/webview.h"
#include "utils/config/window_options_json.h"
#include "utils/try.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;

// Moves the runtime's error into an `Error`, so command handlers can return the application's
// `Result` type.
Result<void> runtime_result(runtime::RuntimeResult<void> result) {
  if (!result) return std::unexpected(Error(std::move(result.error())));
  return {};
}

class AppPlugin final : public Plugin {
 public:
  // Each `add` takes the command name, how it runs (`Inline` or `Task`) and a parameter list whose
  // order matches the handler's arguments.
  AppPlugin() {
    // Identity, answered at once.
    m_commands
        .add("version", Execution::Inline, params(param::app()),
             [](const AppHandle& app) { return app.manager().package_info().version.to_string(); })
        .add("name", Execution::Inline, params(param::app()),
             [](const AppHandle& app) { return app.manager().package_info().name; })
        .add("arvel_version", Execution::Inline, params(),
             [] { return std::string(k_framework_version); })
        .add("identifier", Execution::Inline, params(param::app()),
             [](const AppHandle& app) { return app.manager().config().identifier; })
        .add("bundle_type", Execution::Inline, params(),
             [] { return std::string(config::bundle_type_name(current_bundle_type())); });

    // Application-wide actions.
    m_commands
        .add("app_show", Execution::Inline, params(param::app()),
             [](const AppHandle& app) { return runtime_result(app.runtime().show()); })
        .add("app_hide", Execution::Inline, params(param::app()),
             [](const AppHandle& app) { return runtime_result(app.runtime().hide()); })
        .add("default_window_icon", Execution::Inline, params(param::webview()),
             [](const Webview& webview) -> json::Value {
               // Without a default window icon the page gets null. Otherwise the pixels are copied
               // into an owned image, which is added to the calling web view's resource table, and
               // the page receives what `add` returns.
               const auto& icon = webview.app_handle().manager().windows().default_icon();
               if (!icon) return nullptr;
               // A copy the page owns: closing it never touches the compiled-in pixels.
               return webview.resources_table().add(std::make_shared<Image>(icon->to_owned()));
             })
        .add("set_app_theme", Execution::Task,
             params(param::app(), param::value<std::optional<config::Theme>>("theme")),
             [](const AppHandle& app, std::optional<config::Theme> theme) {
               // A theme that cannot be posted (the loop is gone) changes nothing worth reporting.
               (void)app.runtime().set_theme(theme);
             })
        .add("set_dock_visibility", Execution::Task,
             params(param::app(), param::value<bool>("visible")),
             [](const AppHandle& app, bool visible) {
               // Unlike `set_app_theme`, this command reports a runtime failure back to the page.
               return runtime_result(app.runtime().set_dock_visibility(visible));
             })
        .add("fetch_data_store_identifiers", Execution::Task, params(param::app()),
             [](const AppHandle& app) -> Result<std::vector<platform::DataStoreIdentifier>> {
               // ARVEL_TRY returns a runtime failure unchanged. On success the identifiers are
               // moved into the result.
               auto ids = ARVEL_TRY(app.runtime().fetch_data_store_identifiers());
               return std::move(ids);
             })
        .add("remove_data_store", Execution::Task,
             params(param::app(), param::value<platform::DataStoreIdentifier>("uuid")),
             [](const AppHandle& app, const platform::DataStoreIdentifier& uuid) {
               return runtime_result(app.runtime().remove_data_store(uuid));
             });
    // "register_listener" and "remove_listener" have no handler on this platform: a request for
    // either is answered as an unknown command.
  }

  [[nodiscard]] std::string name() const override { return "app"; }
  // Returns the command set's verdict on whether it took this invoke.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

// Each call creates a new, independent plugin instance.
std::shared_ptr<Plugin> make_app_plugin() { return std::make_shared<AppPlugin>(); }

}  // namespace arvel
