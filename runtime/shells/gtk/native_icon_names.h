#pragma once

#include "runtime/platform/menu.h"

namespace arvel::runtime::gtk {

// The freedesktop icon name a menu shows for `icon` ("list-add", "go-home", ...).
[[nodiscard]] const char* native_icon_name(platform::NativeIcon icon);

}  // namespace arvel::runtime::gtk
