#pragma once

#include "core/app/app_handle.h"
#include "core/menu/menu.h"

namespace arvel {

// The id of the default menu's Window submenu and of its Help submenu.
inline constexpr std::string_view k_window_menu_id = "__arvel_window_menu__";
inline constexpr std::string_view k_help_menu_id = "__arvel_help_menu__";

// Installs `menu` as the application menu while the application is built: the application's
// menu (stashed, current); a submenu child with the Window or Help menu id takes that system role.
Result<void> init_app_menu(const AppHandle& app, const Menu& menu);

// Removes the menu `id` from the stash unless it is still installed: as the application menu or
// as a window's own menu.
void release_menu_if_unused(const AppHandle& app, const MenuId& id);

// Calls the global menu listeners, then each window's listener whose window still exists.
// Main thread.
void dispatch_menu_event(const AppHandle& app, const MenuEvent& event);

}  // namespace arvel
