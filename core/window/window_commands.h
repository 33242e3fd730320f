#pragma once

#include <optional>
#include <string>

#include "core/app/error.h"
#include "core/ipc/command.h"
#include "core/window/window.h"

// The window plugin's commands, added to its command set in groups. Every command but `create`
// and `get_all_windows` takes the optional "label" of the window it acts on.
namespace arvel::window_commands {

// The window named by `label`; the caller's own window when the label is absent or empty.
// `WindowNotFound` when no window has that label.
[[nodiscard]] Result<Window> resolve_window(const Window& caller,
                                            const std::optional<std::string>& label);

// Sends a setter or an action to the window's main-thread handler (posted from other threads).
Result<void> send(const Window& window, runtime::WindowMessage message);

// The parameters every window command starts with: the caller's window and "label".
template <typename... More>
[[nodiscard]] auto target(More... more) {
  return params(param::window(), param::value<std::optional<std::string>>("label"), more...);
}

void add_getters(CommandSet& commands);
void add_setters(CommandSet& commands);
void add_actions(CommandSet& commands);

}  // namespace arvel::window_commands
