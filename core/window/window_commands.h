#pragma once

#include <optional>
#include <string>

#include "core/app/error.h"
#include "core/ipc/command.h"
#include "core/window/window.h"

// The window plugin's commands, added to its command set in groups. Every command but `create`
// and `get_all_windows` takes the optional "label" of the window it acts on.
namespace arvel::window_commands {

using Label = std::optional<std::string>;

// The window named by `label`; the caller's own window when the label is absent or empty.
// `WindowNotFound` when no window has that label.
[[nodiscard]] Result<Window> resolve_window(const Window& caller, const Label& label);

// The parameters every window command starts with: the caller's window and "label".
template <typename... More>
[[nodiscard]] auto target(More... more) {
  return params(param::window(), param::value<Label>("label"), more...);
}

void add_getters(CommandSet& commands);
void add_setters(CommandSet& commands);
void add_actions(CommandSet& commands);

}  // namespace arvel::window_commands
