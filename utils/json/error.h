#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace arvel::json {

// Every decoder reads this JSON value type: objects keep their members in document order, which
// decides which of several faults in one object is reported.
using Value = nlohmann::ordered_json;

// Names of what a decoder wanted, as they appear after "expected" in the error texts.
namespace wanted {
inline constexpr std::string_view boolean = "a boolean";
inline constexpr std::string_view string = "a string";
inline constexpr std::string_view u8 = "u8";
inline constexpr std::string_view u16 = "u16";
inline constexpr std::string_view u32 = "u32";
inline constexpr std::string_view u64 = "u64";
inline constexpr std::string_view i8 = "i8";
inline constexpr std::string_view i16 = "i16";
inline constexpr std::string_view i32 = "i32";
inline constexpr std::string_view i64 = "i64";
inline constexpr std::string_view f64 = "f64";
inline constexpr std::string_view sequence = "a sequence";
inline constexpr std::string_view map = "a map";
inline constexpr std::string_view unit = "unit";
inline constexpr std::string_view option = "option";
inline constexpr std::string_view path = "path string";
inline constexpr std::string_view url = "a string representing an URL";
// An enumeration read by variant name accepts a name or a map with one key.
inline constexpr std::string_view enum_value = "string or map";
inline constexpr std::string_view single_key_map = "map with a single key";
inline constexpr std::string_view newtype_variant = "newtype variant";
inline constexpr std::string_view struct_variant = "struct variant";
inline constexpr std::string_view fewer_elements = "fewer elements in array";
}  // namespace wanted

// What a decoder found instead of what it wanted: "boolean `true`", "integer `-1`",
// "floating point `1.5`", "string \"x\"", "null", "sequence", "map", or a fixed description
// such as "unit variant".
class Found {
 public:
  [[nodiscard]] static Found of(const Value& value);
  [[nodiscard]] static Found unit_variant() { return Found("unit variant"); }
  [[nodiscard]] static Found map() { return Found("map"); }
  explicit Found(std::string text) : m_text(std::move(text)) {}

  [[nodiscard]] const std::string& str() const { return m_text; }

 private:
  std::string m_text;
};

// A decoding failure. `message()` is the exact text a caller and web content see.
class Error {
 public:
  enum class Kind {
    InvalidType,     // invalid type: <found>, expected <wanted>
    InvalidValue,    // invalid value: <found>, expected <wanted>
    InvalidLength,   // invalid length <n>, expected <wanted>
    MissingField,    // missing field `x`
    UnknownField,    // unknown field `x`, expected ...
    DuplicateField,  // duplicate field `x`
    UnknownVariant,  // unknown variant `X`, expected ...
    Untagged,        // data did not match any variant of untagged enum Name
    Custom,          // a text of the decoded type's own
  };

  [[nodiscard]] static Error invalid_type(const Value& found, std::string_view wanted);
  [[nodiscard]] static Error invalid_type(const Found& found, std::string_view wanted);
  [[nodiscard]] static Error invalid_value(const Value& found, std::string_view wanted);
  [[nodiscard]] static Error invalid_value(const Found& found, std::string_view wanted);
  [[nodiscard]] static Error invalid_length(std::size_t length, std::string_view wanted);
  [[nodiscard]] static Error missing_field(std::string_view field);
  [[nodiscard]] static Error duplicate_field(std::string_view field);
  // `expected` lists every accepted key form in declared order.
  [[nodiscard]] static Error unknown_field(std::string_view key,
                                           std::span<const std::string_view> expected);
  [[nodiscard]] static Error unknown_variant(std::string_view variant,
                                             std::span<const std::string_view> expected);
  [[nodiscard]] static Error untagged(std::string_view enum_name);
  [[nodiscard]] static Error custom(std::string text);

  [[nodiscard]] Kind kind() const { return m_kind; }
  [[nodiscard]] const std::string& message() const { return m_message; }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  Error(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message)) {}

  Kind m_kind;
  std::string m_message;
};

// The debug form of a text: in double quotes, with quotes, backslashes and control characters
// escaped ("a\"b\n" for a"b and a line feed).
[[nodiscard]] std::string debug_quoted(std::string_view text);

// A floating-point number in its shortest round-trip form, always with a fraction or an exponent:
// 1.5, 100.0, 1e20, 1.5e-7.
[[nodiscard]] std::string format_float(double value);

}  // namespace arvel::json
