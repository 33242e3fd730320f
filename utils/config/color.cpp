/*
 * Parses colour text into four 8-bit channels, and decodes a Color from JSON either as such a hex
 * string or as an object of named channels. from_hex trims blanks and one leading "#", widens the
 * digits to eight, then turns each pair into a channel. The JSON decoder reuses it for the string
 * form.
 */
#include "utils/config/color.h"
#include "utils/try.h"

#include <nlohmann/json.hpp>

#include <variant>

namespace arvel::config {
namespace {

// Gives the value of one hex digit in either case, or -1 for any other character, which from_hex
// reports as an invalid digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::expected<Color, std::string> Color::from_hex(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  if (text.starts_with('#')) text.remove_prefix(1);

  std::string digits;
  switch (text.size()) {
    case 3:
      // Each short digit is doubled and alpha is added, so "f0a" becomes "ff00aaff".
      for (char c : text) digits.append(2, c);
      digits += "ff";
      break;
    case 6:
      digits = std::string(text) + "ff";
      break;
    case 8:
      digits = text;
      break;
    default:
      return std::unexpected(
          "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
          "#ffffffff");
  }
  std::uint8_t channels[4];
  for (std::size_t i = 0; i < 4; ++i) {
    // Pair i holds channel i in red, green, blue, alpha order; for "1a2b3cff" red is 0x1a = 26 and
    // alpha is 255.
    const int high = hex_digit(digits[2 * i]);
    const int low = hex_digit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::unexpected("invalid digit found in string");
    channels[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace arvel::config

namespace arvel::json {
namespace {

// Object form; keys other than the four channels are ignored rather than rejected.
Result<config::Color> read_color_object(const Value& value) {
  config::Color out;
  ARVEL_TRY(read_struct(
      value, {"Color", UnknownKeys::Ignore},
      {{"red", out.red}, {"green", out.green}, {"blue", out.blue}, {"alpha", out.alpha}}));
  return out;
}

}  // namespace

Result<config::Color> Decode<config::Color>::decode(const Value& value) {
  // Any string is taken as the hex form; its parse error is reported as it is.
  auto inner = ARVEL_TRY(read_untagged<std::variant<std::string, config::Color>>(
      value, "InnerColor", read_string, read_color_object));
  if (auto* color = std::get_if<config::Color>(&inner)) return *color;
  auto parsed = config::Color::from_hex(std::get<std::string>(inner));
  // The hex parser's message is passed on as a custom decoding error.
  if (!parsed) return std::unexpected(Error::custom(std::move(parsed.error())));
  return *parsed;
}

}  // namespace arvel::json
