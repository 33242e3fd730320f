#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The "tray" command set: pages create status-area icons, change them and receive their pointer
// events. Trays live in the application's resource table.
[[nodiscard]] std::shared_ptr<Plugin> make_tray_plugin();

}  // namespace arvel
