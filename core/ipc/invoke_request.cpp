/*
 * Two header helpers: a linear lookup that returns the first name matching without regard to ASCII
 * case, and a test that a value holds only tab or printable ASCII.
 */
#include "core/ipc/invoke_request.h"

#include <algorithm>

#include "utils/ascii.h"

namespace arvel {

std::optional<std::string_view> find_header(const HeaderMap& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

bool is_visible_header_text(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // An empty value passes, since all_of holds on an empty range.
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

}  // namespace arvel
