#pragma once

#include <string>
#include <string_view>

namespace arvel {

// WHATWG URL percent-decoding: "%" followed by two hex digits becomes that byte; any other "%"
// stays as it is. The result is bytes, not necessarily UTF-8.
[[nodiscard]] std::string percent_decode(std::string_view text);

}  // namespace arvel
