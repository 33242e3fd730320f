#pragma once

#include "core/ipc/command.h"

namespace arvel::webview_commands {

// Adds every command of the "webview" plugin to `commands`.
void add_all(CommandSet& commands);

}  // namespace arvel::webview_commands
