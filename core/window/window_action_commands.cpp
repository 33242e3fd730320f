// The window actions: commands with no value besides the label.
#include <string>
#include <utility>

#include "core/window/window_commands.h"
#include "runtime/platform/native_window.h"
#include "utils/try.h"

namespace arvel::window_commands {
namespace {

namespace platform = runtime::platform;
using platform::NativeWindow;
using platform::WindowFlag;

using Action = runtime::RuntimeResult<void> (*)(const Window& window);

void add_action(CommandSet& commands, std::string name, Result<void> (*action)(const Window&)) {
  commands.add(std::move(name), Execution::Task, target(),
               [action](const Window& caller, const Label& label) -> Result<void> {
                 return action(ARVEL_TRY(resolve_window(caller, label)));
               });
}

void add_action(CommandSet& commands, std::string name, Action action) {
  commands.add(std::move(name), Execution::Task, target(),
               [action](const Window& caller, const Label& label) -> Result<void> {
                 auto window = ARVEL_TRY(resolve_window(caller, label));
                 ARVEL_TRY(action(window));
                 return {};
               });
}

Result<void> toggle_maximize(const Window& window) {
  const bool maximized =
      ARVEL_TRY(window.dispatcher().get(&NativeWindow::flag, WindowFlag::Maximized));
  ARVEL_TRY(window.dispatcher().set_flag(WindowFlag::Maximized, !maximized));
  return {};
}

// Flags that an action turns on or off.
constexpr std::tuple<const char*, WindowFlag, bool> k_flag_actions[] = {
    {"maximize", WindowFlag::Maximized, true}, {"unmaximize", WindowFlag::Maximized, false},
    {"minimize", WindowFlag::Minimized, true}, {"unminimize", WindowFlag::Minimized, false},
    {"show", WindowFlag::Visible, true},       {"hide", WindowFlag::Visible, false},
};

}  // namespace

void add_actions(CommandSet& commands) {
  for (const auto& [name, flag, on] : k_flag_actions) {
    commands.add(name, Execution::Task, target(),
                 [flag, on](const Window& caller, const Label& label) -> Result<void> {
                   auto window = ARVEL_TRY(resolve_window(caller, label));
                   ARVEL_TRY(window.dispatcher().set_flag(flag, on));
                   return {};
                 });
  }
  add_action(commands, "center",
             [](const Window& w) { return w.dispatcher().set(&NativeWindow::center); });
  add_action(commands, "set_focus",
             [](const Window& w) { return w.dispatcher().set(&NativeWindow::set_focus); });
  add_action(commands, "start_dragging", [](const Window& w) {
    return w.dispatcher().attempt("failed to start dragging: ", &NativeWindow::start_dragging);
  });
  // Both always posted, even from the main thread: closing runs the close-request flow, which
  // listeners and pages may prevent; destroying does not ask.
  add_action(commands, "close", [](const Window& w) { return w.dispatcher().close(); });
  add_action(commands, "destroy", [](const Window& w) { return w.dispatcher().destroy(); });
  add_action(commands, "toggle_maximize", toggle_maximize);
  // What a double click on a drag region does: a window that may not be resized keeps its size.
  add_action(commands, "internal_toggle_maximize", [](const Window& window) -> Result<void> {
    const bool resizable =
        ARVEL_TRY(window.dispatcher().get(&NativeWindow::flag, WindowFlag::Resizable));
    if (!resizable) return {};
    return toggle_maximize(window);
  });
}

}  // namespace arvel::window_commands
