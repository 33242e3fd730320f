// The window actions: commands with no value besides the label.
#include <string>

#include "core/window/window_commands.h"

namespace arvel::window_commands {
namespace {

namespace wm = runtime::window_message;

template <typename Body>
void add_action(CommandSet& commands, std::string name, Body body) {
  commands.add(std::move(name), Execution::Task, target(),
               [body](const Window& caller,
                      const std::optional<std::string>& label) -> Result<void> {
                 auto window = resolve_window(caller, label);
                 if (!window) return std::unexpected(std::move(window.error()));
                 return body(*window);
               });
}

template <typename Message>
void add_action(CommandSet& commands, std::string name) {
  add_action(commands, std::move(name), [](const Window& window) { return send(window, Message{}); });
}

Result<void> toggle_maximize(const Window& window) {
  auto maximized = window.dispatcher().get<wm::IsMaximized>();
  if (!maximized) return std::unexpected(Error(maximized.error()));
  if (*maximized) return send(window, wm::Unmaximize{});
  return send(window, wm::Maximize{});
}

}  // namespace

void add_actions(CommandSet& commands) {
  add_action<wm::Center>(commands, "center");
  add_action<wm::Maximize>(commands, "maximize");
  add_action<wm::Unmaximize>(commands, "unmaximize");
  add_action<wm::Minimize>(commands, "minimize");
  add_action<wm::Unminimize>(commands, "unminimize");
  add_action<wm::Show>(commands, "show");
  add_action<wm::Hide>(commands, "hide");
  add_action<wm::SetFocus>(commands, "set_focus");
  add_action<wm::StartDragging>(commands, "start_dragging");
  // Both always posted, even from the main thread: closing runs the close-request flow, which
  // listeners and pages may prevent; destroying does not ask.
  add_action<wm::Close>(commands, "close");
  add_action<wm::Destroy>(commands, "destroy");
  add_action(commands, "toggle_maximize", toggle_maximize);
  // What a double click on a drag region does: a window that may not be resized keeps its size.
  add_action(commands, "internal_toggle_maximize", [](const Window& window) -> Result<void> {
    auto resizable = window.dispatcher().get<wm::IsResizable>();
    if (!resizable) return std::unexpected(Error(resizable.error()));
    if (!*resizable) return {};
    return toggle_maximize(window);
  });
}

}  // namespace arvel::window_commands
