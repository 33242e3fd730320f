/*
 * Converts a data store identifier to its directory name and back. Each byte becomes two
 * lower-case hex digits, high nibble first, with a dash before bytes 4, 6, 8 and 10. Parsing
 * accepts exactly that form.
 */
#include "runtime/platform/data_store.h"

namespace arvel::runtime::platform {
namespace {

constexpr std::string_view k_digits = "0123456789abcdef";

// Where the dashes stand in the text.
constexpr bool is_dash_position(std::size_t i) {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

std::string data_store_name(const DataStoreIdentifier& id) {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(k_digits[id[i] >> 4]);
    text.push_back(k_digits[id[i] & 0x0f]);
  }
  return text;
}

std::optional<DataStoreIdentifier> parse_data_store_name(std::string_view name) {
  if (name.size() != 36) return std::nullopt;
  DataStoreIdentifier id{};
  std::size_t byte = 0;
  int high = -1;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (is_dash_position(i)) {
      if (name[i] != '-') return std::nullopt;
      continue;
    }
    // Only lower-case digits are in `k_digits`, so a name in upper case is rejected; each
    // identifier has one accepted name.
    const auto digit = k_digits.find(name[i]);
    if (digit == std::string_view::npos) return std::nullopt;
    if (high < 0) {
      high = static_cast<int>(digit);
    } else {
      // The second digit of a pair completes a byte: "3f" gives 3 << 4 | 15 = 0x3f.
      id[byte++] = static_cast<std::uint8_t>(high << 4 | static_cast<int>(digit));
      high = -1;
    }
  }
  return id;
}

}  // namespace arvel::runtime::platform
