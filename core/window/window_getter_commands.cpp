// The window getters: each resolves the window, asks the main thread through the window's
// dispatcher and answers the value as JSON.
#include <string>
#include <utility>

#include "core/window/window_arg_json.h"
#include "core/window/window_commands.h"
#include "runtime/platform/native_window.h"
#include "utils/try.h"

namespace arvel::window_commands {
namespace {

namespace platform = runtime::platform;
using platform::NativeWindow;
using platform::WindowFlag;

// A getter: `read` asks the resolved window and gives the answer as JSON.
using Read = Result<json::Value> (*)(const Window& window);
// Registers `name` with the caller's window and "label" as its parameters. A `WindowNotFound` from
// resolving is returned before `read` runs.
void add_getter(CommandSet& commands, std::string name, Read read) {
  commands.add(std::move(name), Execution::Task, target(),
               [read](const Window& caller, const Label& label) -> Result<json::Value> {
                 return read(ARVEL_TRY(resolve_window(caller, label)));
               });
}

// An error in `value` is returned as it is; otherwise the value goes through `json::Value`'s own
// conversion from `T`.
template <typename T>
Result<json::Value> as_json(runtime::RuntimeResult<T> value) {
  return json::Value(ARVEL_TRY(std::move(value)));
}

// Which `monitor_json` overload applies (single, optional or list) follows from the `T` that the
// dispatcher call returns.
template <typename T>
Result<json::Value> as_monitor_json(runtime::RuntimeResult<T> value) {
  return monitor_json(ARVEL_TRY(std::move(value)));
}

// The boolean attributes a page may read.
constexpr std::pair<const char*, WindowFlag> k_flag_getters[] = {
    {"is_fullscreen", WindowFlag::Fullscreen},     {"is_minimized", WindowFlag::Minimized},
    {"is_maximized", WindowFlag::Maximized},       {"is_decorated", WindowFlag::Decorated},
    {"is_resizable", WindowFlag::Resizable},       {"is_maximizable", WindowFlag::Maximizable},
    {"is_minimizable", WindowFlag::Minimizable},   {"is_closable", WindowFlag::Closable},
    {"is_visible", WindowFlag::Visible},           {"is_enabled", WindowFlag::Enabled},
    {"is_always_on_top", WindowFlag::AlwaysOnTop},
};

}  // namespace

void add_getters(CommandSet& commands) {
  // Each flag gets its own command, whose lambda captures only the flag. The flag is read on the
  // main thread through `NativeWindow::flag`.
  for (const auto& [name, flag] : k_flag_getters) {
    commands.add(name, Execution::Task, target(),
                 [flag](const Window& caller, const Label& label) -> Result<json::Value> {
                   auto window = ARVEL_TRY(resolve_window(caller, label));
                   return as_json(window.dispatcher().get(&NativeWindow::flag, flag));
                 });
  }
  add_getter(commands, "scale_factor", [](const Window& w) {
    return as_json(w.dispatcher().get(&NativeWindow::scale_factor));
  });
  add_getter(commands, "inner_position", [](const Window& w) {
    return as_json(w.dispatcher().get(&NativeWindow::inner_position));
  });
  add_getter(commands, "outer_position", [](const Window& w) {
    return as_json(w.dispatcher().get(&NativeWindow::outer_position));
  });
  // Inner size is read through the dispatcher's own `inner_size` rather than the generic `get`.
  add_getter(commands, "inner_size",
             [](const Window& w) { return as_json(w.dispatcher().inner_size()); });
  add_getter(commands, "outer_size", [](const Window& w) {
    return as_json(w.dispatcher().get(&NativeWindow::outer_size));
  });
  add_getter(commands, "is_focused", [](const Window& w) {
    return as_json(w.dispatcher().get(&NativeWindow::is_focused));
  });
  add_getter(commands, "title",
             [](const Window& w) { return as_json(w.dispatcher().get(&NativeWindow::title)); });
  add_getter(commands, "theme", [](const Window& w) -> Result<json::Value> {
    // The theme is answered as the configuration's name for it, copied into a string.
    const auto theme = ARVEL_TRY(w.dispatcher().get(&NativeWindow::theme));
    return json::Value(std::string(config::theme_name(theme)));
  });
  add_getter(commands, "current_monitor", [](const Window& w) {
    return as_monitor_json(w.dispatcher().get(&NativeWindow::current_monitor));
  });
  add_getter(commands, "primary_monitor",
             [](const Window& w) { return as_monitor_json(w.dispatcher().primary_monitor()); });
  add_getter(commands, "available_monitors",
             [](const Window& w) { return as_monitor_json(w.dispatcher().available_monitors()); });
  // The position is global: the label must name a window but does not change it.
  add_getter(commands, "cursor_position",
             [](const Window& w) { return as_json(w.app_handle().runtime().cursor_position()); });

  // "x" and "y" follow "label" and are passed to `monitor_from_point` unchanged.
  commands.add(
      "monitor_from_point", Execution::Task,
      target(param::value<double>("x"), param::value<double>("y")),
      [](const Window& caller, const Label& label, double x, double y) -> Result<json::Value> {
        auto window = ARVEL_TRY(resolve_window(caller, label));
        return as_monitor_json(window.dispatcher().monitor_from_point(x, y));
      });
}

}  // namespace arvel::window_commands
