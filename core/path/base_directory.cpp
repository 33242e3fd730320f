#include "core/path/base_directory.h"
#include "utils/try.h"

#include <string>

namespace arvel::json {

Result<BaseDirectory> Decode<BaseDirectory>::decode(const Value& value) {
  auto code = ARVEL_TRY(json::decode<std::uint16_t>(value));
  if (code < k_first_base_directory || code > k_last_base_directory) {
    std::string wanted = "one of: ";
    for (std::uint16_t n = k_first_base_directory; n <= k_last_base_directory; ++n) {
      if (n != k_first_base_directory) wanted += ", ";
      wanted += std::to_string(n);
    }
    // The number as it is, without the type word of the other value texts.
    return std::unexpected(Error::invalid_value(Found(std::to_string(code)), wanted));
  }
  return static_cast<BaseDirectory>(code);
}

}  // namespace arvel::json
