#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The "window" command set: pages read, change, create and close windows, and every page gets
// the drag-region script.
[[nodiscard]] std::shared_ptr<Plugin> make_window_plugin();

}  // namespace arvel
