#pragma once

#include <memory>

#include "runtime/platform/shell.h"

// The GTK / WebKitGTK shell of the platform layer.
namespace arvel::runtime::gtk {

// Initialises GTK (once per process) and creates the shell of the main thread: its loop, window
// system, chrome and web engine. Must be called on the process's first thread: anywhere else it
// is a fatal error. A missing display is fatal too.
[[nodiscard]] std::unique_ptr<platform::Shell> create_shell();

}  // namespace arvel::runtime::gtk
