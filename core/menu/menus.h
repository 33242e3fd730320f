#pragma once

// Every menu handle type, complete, for code that holds `MenuItemKind` values.
#include "core/menu/check_menu_item.h"     // IWYU pragma: export
#include "core/menu/icon_menu_item.h"      // IWYU pragma: export
#include "core/menu/menu.h"                // IWYU pragma: export
#include "core/menu/menu_item.h"           // IWYU pragma: export
#include "core/menu/predefined_menu_item.h"  // IWYU pragma: export
#include "core/menu/submenu.h"             // IWYU pragma: export
