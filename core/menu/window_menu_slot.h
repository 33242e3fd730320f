#pragma once

#include <mutex>
#include <optional>

#include "core/menu/menu.h"

namespace arvel {

// A window's own menu, when it has one; without one the window shows the application menu.
struct WindowMenuSlot {
  std::mutex mutex;
  std::optional<Menu> menu;
};

}  // namespace arvel
