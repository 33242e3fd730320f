#pragma once

#include <memory>

#include "runtime/platform/event_loop.h"

// The GTK / WebKitGTK shell of the platform layer.
namespace arvel::runtime::gtk {

// Initialises GTK (once per process) and creates the event loop of the main thread. Must be
// called on the process's first thread: anywhere else it is a fatal error. A missing display is
// fatal too.
[[nodiscard]] std::unique_ptr<platform::EventLoop> create_event_loop();

}  // namespace arvel::runtime::gtk
