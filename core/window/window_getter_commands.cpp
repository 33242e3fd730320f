// The window getters: each resolves the window, asks the main thread through the window's
// dispatcher and answers the value as JSON.
#include <string>

#include "core/window/window_arg_json.h"
#include "core/window/window_commands.h"

namespace arvel::window_commands {
namespace {

namespace wm = runtime::window_message;

template <typename Getter, typename Project>
void add_getter(CommandSet& commands, std::string name, Project project) {
  commands.add(std::move(name), Execution::Task, target(),
               [project](const Window& caller,
                         const std::optional<std::string>& label) -> Result<json::Value> {
                 auto window = resolve_window(caller, label);
                 if (!window) return std::unexpected(std::move(window.error()));
                 auto value = window->dispatcher().template get<Getter>();
                 if (!value) return std::unexpected(Error(value.error()));
                 return project(*value);
               });
}

template <typename Getter>
void add_getter(CommandSet& commands, std::string name) {
  add_getter<Getter>(commands, std::move(name), [](const auto& value) { return json::Value(value); });
}

}  // namespace

void add_getters(CommandSet& commands) {
  add_getter<wm::ScaleFactor>(commands, "scale_factor");
  add_getter<wm::InnerPosition>(commands, "inner_position");
  add_getter<wm::OuterPosition>(commands, "outer_position");
  add_getter<wm::InnerSize>(commands, "inner_size");
  add_getter<wm::OuterSize>(commands, "outer_size");
  add_getter<wm::IsFullscreen>(commands, "is_fullscreen");
  add_getter<wm::IsMinimized>(commands, "is_minimized");
  add_getter<wm::IsMaximized>(commands, "is_maximized");
  add_getter<wm::IsFocused>(commands, "is_focused");
  add_getter<wm::IsDecorated>(commands, "is_decorated");
  add_getter<wm::IsResizable>(commands, "is_resizable");
  add_getter<wm::IsMaximizable>(commands, "is_maximizable");
  add_getter<wm::IsMinimizable>(commands, "is_minimizable");
  add_getter<wm::IsClosable>(commands, "is_closable");
  add_getter<wm::IsVisible>(commands, "is_visible");
  add_getter<wm::IsEnabled>(commands, "is_enabled");
  add_getter<wm::IsAlwaysOnTop>(commands, "is_always_on_top");
  add_getter<wm::Title>(commands, "title");
  add_getter<wm::Theme>(commands, "theme", [](runtime::platform::Theme theme) {
    return json::Value(std::string(config::theme_name(theme)));
  });
  auto monitors = [](const auto& value) { return monitor_json(value); };
  add_getter<wm::CurrentMonitor>(commands, "current_monitor", monitors);
  add_getter<wm::PrimaryMonitor>(commands, "primary_monitor", monitors);
  add_getter<wm::AvailableMonitors>(commands, "available_monitors", monitors);

  commands
      .add("monitor_from_point", Execution::Task,
           target(param::value<double>("x"), param::value<double>("y")),
           [](const Window& caller, const std::optional<std::string>& label, double x,
              double y) -> Result<json::Value> {
             auto window = resolve_window(caller, label);
             if (!window) return std::unexpected(std::move(window.error()));
             auto monitor = window->dispatcher().monitor_from_point(x, y);
             if (!monitor) return std::unexpected(Error(monitor.error()));
             return monitor_json(*monitor);
           })
      .add("cursor_position", Execution::Task, target(),
           [](const Window& caller,
              const std::optional<std::string>& label) -> Result<json::Value> {
             // The position is global: the label must name a window but does not change it.
             auto window = resolve_window(caller, label);
             if (!window) return std::unexpected(std::move(window.error()));
             auto position = window->app_handle().runtime().cursor_position();
             if (!position) return std::unexpected(Error(position.error()));
             return json::Value(*position);
           });
}

}  // namespace arvel::window_commands
