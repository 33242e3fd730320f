#pragma once

#include "core/menu/menu.h"

namespace arvel {

// The application's standard menu bar: the application submenu (titled with the package name),
// File, Edit, View, Window ("__arvel_window_menu__") and Help ("__arvel_help_menu__"), every
// item a predefined one with the native layer's text. The first failure is the result.
[[nodiscard]] Result<Menu> default_menu(const AppHandle& app);

}  // namespace arvel
