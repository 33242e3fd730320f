#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "utils/json/decode.h"

namespace arvel::config {

// A colour of four 8-bit channels.
// JSON: a hex string of 3, 6 or 8 digits after an optional "#" ("#fff", "#ffffff", "#ffffffff";
// alpha is ff when not given), or {"red": u8, "green": u8, "blue": u8, "alpha": u8}.
struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;

  // Parses the hex form; the error is the text a caller sees.
  [[nodiscard]] static std::expected<Color, std::string> from_hex(std::string_view text);

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace arvel::config

namespace arvel::json {
template <>
struct Decode<config::Color> {
  static Result<config::Color> decode(const Value& value);
};
}  // namespace arvel::json
