// The commands of the "webview" plugin. Every body runs as a task; the native work happens on
// the main thread through the web view's dispatcher. Getters wait for the main thread's answer;
// setters return once their message is posted, and native failures are only logged there.
#include "core/webview/webview_commands.h"

#include <optional>
#include <string>

#include "core/manager/app_manager.h"
#include "core/webview/webview_builder.h"
#include "core/webview/webview_commands_json.h"
#include "core/window/dpi_json.h"
#include "core/window/window_builder.h"
#include "utils/config/color.h"
#include "utils/config/window_config.h"

namespace arvel::webview_commands {
namespace {

namespace wm = runtime::webview_message;
using Label = std::optional<std::string>;

// Absent, null or empty: the calling web view; otherwise the registered web view of that label.
Result<Webview> resolve(const Webview& caller, const Label& label) {
  if (!label || label->empty()) return caller;
  if (auto found = caller.app_handle().get_webview(*label)) return std::move(*found);
  return std::unexpected(error::WebviewNotFound{});
}

Result<void> post(const Webview& webview, runtime::WebviewMessage message) {
  if (auto sent = webview.dispatcher().send(std::move(message)); !sent) {
    return std::unexpected(Error(sent.error()));
  }
  return {};
}

// A setter or action on the web view `label` names: resolved, then its message posted.
template <typename Make>
Result<void> post_to(const Webview& caller, const Label& label, Make make) {
  auto webview = resolve(caller, label);
  if (!webview) return std::unexpected(std::move(webview.error()));
  return post(*webview, make());
}

constexpr auto k_label = param::value<Label>("label");

void add_getters(CommandSet& commands) {
  commands
      .add("get_all_webviews", Execution::Task, params(param::app()),
           [](const AppHandle& app) {
             json::Value list = json::Value::array();
             for (const auto& webview : app.webviews()) list.push_back(webview_ref_json(webview));
             return list;
           })
      .add("webview_position", Execution::Task, params(param::webview(), k_label),
           [](const Webview& caller, const Label& label) -> Result<json::Value> {
             auto webview = resolve(caller, label);
             if (!webview) return std::unexpected(std::move(webview.error()));
             auto position = webview->dispatcher().position();
             if (!position) return std::unexpected(Error(position.error()));
             return json::Value(*position);
           })
      .add("webview_size", Execution::Task, params(param::webview(), k_label),
           [](const Webview& caller, const Label& label) -> Result<json::Value> {
             auto webview = resolve(caller, label);
             if (!webview) return std::unexpected(std::move(webview.error()));
             auto size = webview->dispatcher().size();
             if (!size) return std::unexpected(Error(size.error()));
             return json::Value(*size);
           });
}

void add_setters(CommandSet& commands) {
  commands
      .add("set_webview_position", Execution::Task,
           params(param::webview(), k_label, param::value<runtime::Position>("value")),
           [](const Webview& caller, const Label& label, runtime::Position value) {
             return post_to(caller, label, [&] { return wm::SetPosition{value}; });
           })
      .add("set_webview_size", Execution::Task,
           params(param::webview(), k_label, param::value<runtime::Size>("value")),
           [](const Webview& caller, const Label& label, runtime::Size value) {
             return post_to(caller, label, [&] { return wm::SetSize{value}; });
           })
      .add("set_webview_zoom", Execution::Task,
           params(param::webview(), k_label, param::value<double>("value")),
           [](const Webview& caller, const Label& label, double value) {
             return post_to(caller, label, [&] { return wm::SetZoom{value}; });
           })
      .add("set_webview_auto_resize", Execution::Task,
           params(param::webview(), k_label, param::value<bool>("value")),
           [](const Webview& caller, const Label& label, bool value) {
             return post_to(caller, label, [&] { return wm::SetAutoResize{value}; });
           })
      .add("set_webview_background_color", Execution::Task,
           params(param::webview(), k_label, param::value<std::optional<config::Color>>("value")),
           [](const Webview& caller, const Label& label, std::optional<config::Color> value) {
             return post_to(caller, label, [&] {
               std::optional<runtime::platform::Rgba> color;
               if (value)
                 color =
                     runtime::platform::Rgba{value->red, value->green, value->blue, value->alpha};
               return wm::SetBackgroundColor{color};
             });
           });
}

// Commands that take only the label.
void add_actions(CommandSet& commands) {
  auto action = [&commands]<typename M>(const char* name, M) {
    commands.add(name, Execution::Task, params(param::webview(), k_label),
                 [](const Webview& caller, const Label& label) {
                   return post_to(caller, label, [] { return M{}; });
                 });
  };
  action("set_webview_focus", wm::SetFocus{});
  action("webview_show", wm::Show{});
  action("webview_hide", wm::Hide{});
  action("print", wm::Print{});
  action("clear_all_browsing_data", wm::ClearAllBrowsingData{});
}

void add_lifecycle(CommandSet& commands) {
  commands
      .add("webview_close", Execution::Task, params(param::webview(), k_label),
           [](const Webview& caller, const Label& label) -> Result<void> {
             auto webview = resolve(caller, label);
             if (!webview) return std::unexpected(std::move(webview.error()));
             if (auto sent = post(*webview, wm::Close{}); !sent) return sent;
             // The label leaves the registry now, whenever the native web view goes.
             webview->app_handle().manager().webviews().remove(webview->label());
             return {};
           })
      .add(
          "reparent", Execution::Task,
          params(param::webview(), k_label, param::value<std::string>("window")),
          [](const Webview& caller, const Label& label, const std::string& window) -> Result<void> {
            auto webview = resolve(caller, label);
            if (!webview) return std::unexpected(std::move(webview.error()));
            auto target = webview->app_handle().get_window(window);
            if (!target) return std::unexpected(error::WindowNotFound{});
            return webview->reparent(*target);
          })
      .add("create_webview_window", Execution::Task,
           params(param::app(), param::value<config::WindowConfig>("options")),
           [](const AppHandle& app, const config::WindowConfig& options) -> Result<void> {
             auto built = WindowBuilder::from_config(app, options)
                              .with_webview(WebviewBuilder::from_config(options))
                              .build();
             if (!built) return std::unexpected(std::move(built.error()));
             return {};
           })
      // Web views beside others in one window are not offered to pages.
      .add("create_webview", Execution::Task, params(),
           []() -> Result<void> { return std::unexpected(error::UnstableFeatureNotSupported{}); });
}

}  // namespace

void add_all(CommandSet& commands) {
  add_getters(commands);
  add_setters(commands);
  add_actions(commands);
  add_lifecycle(commands);
}

}  // namespace arvel::webview_commands
