#pragma once

#include <string_view>

#include "runtime/platform/types.h"

namespace arvel::runtime::gtk {

// The CSS cursor name GDK loads for `icon` ("pointer" for a hand, "not-allowed", ...).
[[nodiscard]] std::string_view cursor_name(platform::CursorIcon icon);

}  // namespace arvel::runtime::gtk
