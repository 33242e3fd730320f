#pragma once

#include <string_view>

namespace arvel::runtime::gtk {

// The log target of the GTK shell's messages.
inline constexpr std::string_view k_log_target = "arvel::runtime::gtk";

}  // namespace arvel::runtime::gtk
