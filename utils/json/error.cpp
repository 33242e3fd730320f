/*
 * Builds the error texts of the JSON decoders: each Error factory formats one fixed pattern, and
 * values found in the document are described through Found::of. Strings in those descriptions go
 * through debug_quoted, which walks UTF-8 code points and escapes control and invisible
 * characters. Floats go through format_float, which lays out the shortest round-trip digits. Name
 * lists in unknown-field and unknown-variant texts are joined by one_of.
 */
#include "utils/json/error.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace arvel::json {
namespace {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  // Both unknown_* factories handle an empty list before calling, so this sees at least one name.
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    fmt::format_to(std::back_inserter(out), "`{}`", names[i]);
  }
  return out;
}

// Decodes one UTF-8 sequence at `text[i]`; the JSON reader only hands out valid UTF-8, other
// bytes are taken one at a time.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
  // 11110xxx is 4. A continuation byte or an invalid lead byte counts as 1.
  int length = byte < 0x80           ? 1
               : (byte >> 5) == 0x6  ? 2
               : (byte >> 4) == 0xe  ? 3
               : (byte >> 3) == 0x1e ? 4
                                     : 1;
  // A sequence cut off by the end of the text is taken as a single byte, so the loop below never
  // reads past the end.
  if (i + length > text.size()) length = 1;
  char32_t cp = length == 1   ? byte
                : length == 2 ? (byte & 0x1f)
                : length == 3 ? (byte & 0x0f)
                              : (byte & 0x07);
  // Each continuation byte adds its low 6 bits: for C3 A9, (0x03 << 6) | 0x29 gives 0xE9.
  for (int k = 1; k < length; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
  i += length;
  return cp;
}

// Characters the debug form writes as \u{..}: control characters and the invisible format
// characters that would otherwise hide in a message.
bool escaped_as_unicode(char32_t cp) {
  // Covers the C0 controls, DEL and the C1 controls, the soft hyphen, zero-width and direction
  // marks, line and paragraph separators with the embedding controls, the word joiner and
  // invisible operators, and the byte order mark.
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0xad || (cp >= 0x200b && cp <= 0x200f) ||
         (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xfeff;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    // `start` keeps where the sequence began, so an unescaped character is copied as its own bytes
    // rather than re-encoded.
    const std::size_t start = i;
    const char32_t cp = next_code_point(text, i);
    switch (cp) {
      case U'\0':
        out += "\\0";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'"':
        out += "\\\"";
        break;
      default:
        if (escaped_as_unicode(cp)) {
          fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        } else {
          out.append(text.substr(start, i - start));
        }
    }
  }
  out += '"';
  return out;
}

std::string format_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Shortest round-trip digits in scientific form ("-1.2345e+02"), then laid out the way
  // number literals are usually printed: plain up to 16 integer digits or 5 leading zeros.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view sci(buffer, result.ptr);
  const bool negative = sci.front() == '-';
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  // Drops the sign and the decimal point, leaving only the significant digits up to the 'e'.
  for (char c : sci.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  // atoi accepts the explicit sign, so e+02 reads as 2 and e-07 as -7.
  const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  const int length = static_cast<int>(digits.size());
  // For 123.45, to_chars gives 1.2345e+02: the digits are 12345 and the exponent is 2, so kk is 3
  // and k is -2. The second branch then prints 123.45.
  const int kk = exponent + 1;  // position of the decimal point after the first digit
  const int k = kk - length;    // power of ten of the last digit

  std::string out = negative ? "-" : "";
  // A whole number with at most 16 integer digits: 100 is 1e+02, so the digits are 1, kk is 3 and
  // k is 2, giving 100.0.
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits.front();
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    fmt::format_to(std::back_inserter(out), "e{}", kk - 1);
  }
  return out;
}

Found Found::of(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return Found("null");
    case Value::value_t::boolean:
      return Found(value.get<bool>() ? "boolean `true`" : "boolean `false`");
    case Value::value_t::number_integer:
      return Found(fmt::format("integer `{}`", value.get<std::int64_t>()));
    case Value::value_t::number_unsigned:
      return Found(fmt::format("integer `{}`", value.get<std::uint64_t>()));
    case Value::value_t::number_float:
      return Found(fmt::format("floating point `{}`", format_float(value.get<double>())));
    case Value::value_t::string:
      return Found("string " + debug_quoted(value.get_ref<const std::string&>()));
    case Value::value_t::array:
      return Found("sequence");
    case Value::value_t::object:
      return Found("map");
    case Value::value_t::binary:
      return Found("byte array");
    case Value::value_t::discarded:
      // nlohmann marks discarded values this way when a parser callback drops them. Such a value
      // is described as null, like a true null.
      break;
  }
  return Found("null");
}

Error Error::invalid_type(const Value& found, std::string_view wanted) {
  // The Value overloads only describe the value through Found::of and forward to the Found
  // overloads.
  return invalid_type(Found::of(found), wanted);
}

Error Error::invalid_type(const Found& found, std::string_view wanted) {
  return {Kind::InvalidType, fmt::format("invalid type: {}, expected {}", found.str(), wanted)};
}

Error Error::invalid_value(const Value& found, std::string_view wanted) {
  return invalid_value(Found::of(found), wanted);
}

Error Error::invalid_value(const Found& found, std::string_view wanted) {
  return {Kind::InvalidValue, fmt::format("invalid value: {}, expected {}", found.str(), wanted)};
}

Error Error::invalid_length(std::size_t length, std::string_view wanted) {
  return {Kind::InvalidLength, fmt::format("invalid length {}, expected {}", length, wanted)};
}

Error Error::missing_field(std::string_view field) {
  return {Kind::MissingField, fmt::format("missing field `{}`", field)};
}

Error Error::duplicate_field(std::string_view field) {
  return {Kind::DuplicateField, fmt::format("duplicate field `{}`", field)};
}

Error Error::unknown_field(std::string_view key, std::span<const std::string_view> expected) {
  // An empty list gets its own wording, since one_of would leave "one of " with nothing after it.
  if (expected.empty()) {
    return {Kind::UnknownField, fmt::format("unknown field `{}`, there are no fields", key)};
  }
  return {Kind::UnknownField,
          fmt::format("unknown field `{}`, expected {}", key, one_of(expected))};
}

Error Error::unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
  if (expected.empty()) {
    return {Kind::UnknownVariant,
            fmt::format("unknown variant `{}`, there are no variants", variant)};
  }
  return {Kind::UnknownVariant,
          fmt::format("unknown variant `{}`, expected {}", variant, one_of(expected))};
}

Error Error::untagged(std::string_view enum_name) {
  return {Kind::Untagged,
          fmt::format("data did not match any variant of untagged enum {}", enum_name)};
}

Error Error::custom(std::string text) {
  return {Kind::Custom, std::move(text)};
}

}  // namespace arvel::json
