// The commands of the "webview" plugin. Every body runs as a task; the native work happens on
// the main thread through the web view's dispatcher. Getters wait for the main thread's answer;
// setters return once their message is posted, and native failures are only logged there.
#include "core/webview/webview_commands.h"

#include <optional>
#include <string>

#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "core/webview/webview_builder.h"
#include "core/webview/webview_commands_json.h"
#include "core/window/dpi_json.h"
#include "core/window/window_builder.h"
#include "runtime/platform/native_webview.h"
#include "utils/config/color.h"
#include "utils/config/window_config.h"
#include "utils/try.h"

namespace arvel::webview_commands {
namespace {

using Label = std::optional<std::string>;
using runtime::platform::NativeWebview;

// Absent, null or empty: the calling web view; otherwise the registered web view of that label.
Result<Webview> resolve(const Webview& caller, const Label& label) {
  // An absent or empty label returns the caller directly, without any lookup in the registry.
  if (!label || label->empty()) return caller;
  // A found web view is moved out of the optional that get_webview returns.
  if (auto found = caller.app_handle().get_webview(*label)) return std::move(*found);
  // An unknown label is an error; it never falls back to the caller.
  return std::unexpected(error::WebviewNotFound{});
}

// A setter or action on the web view `label` names: resolved, then `apply` posts the change.
template <typename Apply>
Result<void> post_to(const Webview& caller, const Label& label, Apply apply) {
  // A failed resolution returns before `apply` runs, so nothing is posted for an unknown label.
  auto webview = ARVEL_TRY(resolve(caller, label));
  // Only the outcome of posting is checked here; any success value is dropped and the command
  // answers with nothing.
  ARVEL_TRY(apply(webview.dispatcher()));
  return {};
}

// The optional "label" argument shared by every command except get_all_webviews,
// create_webview_window and create_webview.
constexpr auto k_label = param::value<Label>("label");

void add_getters(CommandSet& commands) {
  commands
      .add("get_all_webviews", Execution::Task, params(param::app()),
           [](const AppHandle& app) {
             // The list starts as an empty JSON array, so with no registered web views the answer
             // is `[]` rather than null.
             json::Value list = json::Value::array();
             // Each entry is the window_label/label pair from webview_ref_json, in the order that
             // app.webviews() yields them.
             for (const auto& webview : app.webviews()) list.push_back(webview_ref_json(webview));
             return list;
           })
      .add("webview_position", Execution::Task, params(param::webview(), k_label),
           [](const Webview& caller, const Label& label) -> Result<json::Value> {
             auto webview = ARVEL_TRY(resolve(caller, label));
             // Either a failed lookup or a failed read on the main thread returns that error
             // instead of a value.
             return json::Value(ARVEL_TRY(webview.dispatcher().position()));
           })
      .add("webview_size", Execution::Task, params(param::webview(), k_label),
           [](const Webview& caller, const Label& label) -> Result<json::Value> {
             auto webview = ARVEL_TRY(resolve(caller, label));
             return json::Value(ARVEL_TRY(webview.dispatcher().size()));
           });
}

void add_setters(CommandSet& commands) {
  commands
      .add("set_webview_position", Execution::Task,
           params(param::webview(), k_label, param::value<runtime::Position>("value")),
           [](const Webview& caller, const Label& label, runtime::Position value) {
             // The lambda captures `value` by reference, which works because post_to calls it
             // before returning; whatever it posts must carry its own copy.
             return post_to(caller, label, [&](auto& d) { return d.set_position(value); });
           })
      .add("set_webview_size", Execution::Task,
           params(param::webview(), k_label, param::value<runtime::Size>("value")),
           [](const Webview& caller, const Label& label, runtime::Size value) {
             return post_to(caller, label, [&](auto& d) { return d.set_size(value); });
           })
      .add("set_webview_zoom", Execution::Task,
           params(param::webview(), k_label, param::value<double>("value")),
           [](const Webview& caller, const Label& label, double value) {
             return post_to(caller, label, [&](auto& d) {
               // attempt takes the failure prefix, then the native member and its arguments; a
               // native error is logged after that prefix.
               return d.attempt("failed to set webview zoom: ", &NativeWebview::set_zoom, value);
             });
           })
      .add("set_webview_auto_resize", Execution::Task,
           params(param::webview(), k_label, param::value<bool>("value")),
           [](const Webview& caller, const Label& label, bool value) {
             return post_to(caller, label, [&](auto& d) { return d.set_auto_resize(value); });
           })
      .add("set_webview_background_color", Execution::Task,
           params(param::webview(), k_label, param::value<std::optional<config::Color>>("value")),
           [](const Webview& caller, const Label& label, std::optional<config::Color> value) {
             // An absent colour stays nullopt and is still posted, so set_background_color
             // receives nullopt.
             std::optional<runtime::platform::Rgba> color;
             if (value) {
               // The config colour's four channels are copied one to one into the platform Rgba.
               color = runtime::platform::Rgba{value->red, value->green, value->blue, value->alpha};
             }
             return post_to(caller, label, [&](auto& d) {
               // `color` is captured by value because the closure runs later on the main thread,
               // after this command has returned.
               return d.post(
                   [color](runtime::WebviewAccess& w) { w.webview.set_background_color(color); });
             });
           });
}

// Commands that take only the label.
void add_actions(CommandSet& commands) {
  // Each posts a change of the web view; its failure is logged after the text given.
  using Change = std::expected<void, std::string> (NativeWebview::*)();
  // Each row is a command name, a no-argument native member and its failure prefix; another action
  // of this shape needs only another row.
  constexpr std::tuple<const char*, Change, const char*> k_actions[] = {
      {"set_webview_focus", &NativeWebview::focus, "failed to focus webview: "},
      {"print", &NativeWebview::print, "failed to print: "},
      {"clear_all_browsing_data", &NativeWebview::clear_all_browsing_data,
       "failed to clear webview browsing data: "},
  };
  // The lambda captures the member pointer and the prefix by value; the prefixes are string
  // literals, so they outlive the registered commands.
  for (const auto& [name, change, failure] : k_actions) {
    commands.add(name, Execution::Task, params(param::webview(), k_label),
                 [change, failure](const Webview& caller, const Label& label) {
                   return post_to(caller, label,
                                  [&](auto& d) { return d.attempt(failure, change); });
                 });
  }
  // Show and hide differ only in the `visible` flag each lambda captures for set_visible.
  for (const auto& [name, visible] : {std::pair{"webview_show", true}, {"webview_hide", false}}) {
    commands.add(name, Execution::Task, params(param::webview(), k_label),
                 [visible](const Webview& caller, const Label& label) {
                   return post_to(caller, label, [&](auto& d) {
                     return d.attempt("failed to change webview visibility: ",
                                      &NativeWebview::set_visible, visible);
                   });
                 });
  }
}

void add_lifecycle(CommandSet& commands) {
  commands
      .add("webview_close", Execution::Task, params(param::webview(), k_label),
           [](const Webview& caller, const Label& label) -> Result<void> {
             auto webview = ARVEL_TRY(resolve(caller, label));
             // If posting the close fails, the command returns here and the label stays
             // registered.
             ARVEL_TRY(webview.dispatcher().close());
             // The label leaves the registry now, whenever the native web view goes.
             webview.app_handle().manager().webviews().remove(webview.label());
             return {};
           })
      .add(
          "reparent", Execution::Task,
          params(param::webview(), k_label, param::value<std::string>("window")),
          [](const Webview& caller, const Label& label, const std::string& window) -> Result<void> {
            auto webview = ARVEL_TRY(resolve(caller, label));
            // The target window is looked up only by its exact label; unlike the web view, there
            // is no empty-label fallback to the caller.
            auto target = webview.app_handle().get_window(window);
            if (!target) return std::unexpected(error::WindowNotFound{});
            // Whatever reparent returns is the command's result.
            return webview.reparent(*target);
          })
      .add("create_webview_window", Execution::Task,
           params(param::app(), param::value<config::WindowConfig>("options")),
           [](const AppHandle& app, const config::WindowConfig& options) -> Result<void> {
             // One options object configures both the window and its web view; a build error
             // propagates, and the built window itself is discarded.
             ARVEL_TRY(WindowBuilder::from_config(app, options)
                           .with_webview(WebviewBuilder::from_config(options))
                           .build());
             return {};
           })
      // Web views beside others in one window are not offered to pages.
      .add("create_webview", Execution::Task, params(),
           []() -> Result<void> { return std::unexpected(error::UnstableFeatureNotSupported{}); });
}

}  // namespace

// The plugin calls this once from its constructor to fill its command set with the four groups.
void add_all(CommandSet& commands) {
  add_getters(commands);
  add_setters(commands);
  add_actions(commands);
  add_lifecycle(commands);
}

}  // namespace arvel::webview_commands
