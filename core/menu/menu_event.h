#pragma once

#include <functional>

#include "core/app/run_event.h"

namespace arvel {

class AppHandle;
class Window;

// An activated menu item, by id.
using MenuEvent = run_events::MenuEvent;

// Called on the main thread for every menu activation: the global listeners first, then the
// listener of each window that still exists.
using GlobalMenuEventListener = std::function<void(const AppHandle&, const MenuEvent&)>;
using WindowMenuEventListener = std::function<void(const Window&, const MenuEvent&)>;

}  // namespace arvel
