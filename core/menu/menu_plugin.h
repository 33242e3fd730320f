#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The "menu" command set: pages build menus and items in their web view's resource table,
// change them, install them as the application's or a window's menu, pop them up, and hear
// their activations on channels.
[[nodiscard]] std::shared_ptr<Plugin> make_menu_plugin();

}  // namespace arvel
