#pragma once

#include <string>
#include <variant>

#include "runtime/platform/menu.h"

namespace arvel {

class MenuItem;
class Submenu;
class PredefinedMenuItem;
class CheckMenuItem;
class IconMenuItem;

// What a menu or submenu holds: any item kind or a submenu. The alternatives are complete in
// "core/menu/menus.h".
using MenuItemKind =
    std::variant<MenuItem, Submenu, PredefinedMenuItem, CheckMenuItem, IconMenuItem>;

}  // namespace arvel
