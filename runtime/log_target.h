#pragma once

#include <string_view>

namespace arvel::runtime {

// The log target of the runtime's own messages.
inline constexpr std::string_view k_target = "arvel::runtime";

}  // namespace arvel::runtime
