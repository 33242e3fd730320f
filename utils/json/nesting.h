#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace arvel::json {

// The deepest nesting of arrays and objects accepted in JSON text from outside (a page's request
// or message, a configuration file). JSON values are copied, compared and written by recursion,
// so a deeper document (a page can send a megabyte of "[") would exhaust the stack.
inline constexpr std::size_t k_max_nesting = 128;

// "recursion limit exceeded at line L column C" when `text` opens more than `limit` arrays and
// objects inside each other (counted outside strings, before any other check), at the bracket
// that goes too deep; nothing otherwise.
[[nodiscard]] std::optional<std::string> nesting_error(std::string_view text,
                                                       std::size_t limit = k_max_nesting);

}  // namespace arvel::json
