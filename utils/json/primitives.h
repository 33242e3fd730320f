#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "utils/json/error.h"
#include "utils/try.h"

namespace arvel {
class Url;
}

namespace arvel::json {

template <typename T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

// How a type is read from JSON: specialise with `static Result<T> decode(const Value&)`.
// Provided here: bool, the integer types (range-checked), double, std::string, std::optional
// (null is absent), std::vector, std::array (exact length), string-keyed std::map, Value itself,
// and arvel::Url; std::filesystem::path in utils/json/path.h.
template <typename T>
struct Decode;

template <typename T>
[[nodiscard]] Result<T> decode(const Value& value) {
  return Decode<T>::decode(value);
}

// Primitive readers. The integer readers take the inclusive range and the type's name.
[[nodiscard]] Result<bool> read_bool(const Value& value);
[[nodiscard]] Result<std::string> read_string(const Value& value);
[[nodiscard]] Result<double> read_f64(const Value& value);
[[nodiscard]] Result<std::int64_t> read_signed(const Value& value, std::int64_t min,
                                               std::int64_t max, std::string_view wanted);
[[nodiscard]] Result<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max,
                                                  std::string_view wanted);

// Access to arrays and objects that needs only the forward declaration of `Value`.
// `array_size` / `object_size` fail with the invalid-type text naming `wanted`.
[[nodiscard]] Result<std::size_t> array_size(const Value& value, std::string_view wanted);
[[nodiscard]] const Value& array_element(const Value& value, std::size_t index);
[[nodiscard]] Result<std::size_t> object_size(const Value& value, std::string_view wanted);
[[nodiscard]] const std::string& member_key(const Value& value, std::size_t index);
[[nodiscard]] const Value& member_value(const Value& value, std::size_t index);
[[nodiscard]] bool is_null(const Value& value);

namespace detail {

template <typename T>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? wanted::i8 : wanted::u8;
    case 2:
      return s ? wanted::i16 : wanted::u16;
    case 4:
      return s ? wanted::i32 : wanted::u32;
    default:
      return s ? wanted::i64 : wanted::u64;
  }
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace detail

template <typename T>
inline constexpr bool is_optional_v = detail::IsOptional<T>::value;

template <>
struct Decode<bool> {
  static Result<bool> decode(const Value& value) { return read_bool(value); }
};

template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
         !std::is_same_v<T, char>) struct Decode<T> {
  static Result<T> decode(const Value& value) {
    if constexpr (std::is_signed_v<T>) {
      auto n = ARVEL_TRY(read_signed(value, std::numeric_limits<T>::min(),
                                     std::numeric_limits<T>::max(), detail::integer_name<T>()));
      return static_cast<T>(n);
    } else {
      auto n =
          ARVEL_TRY(read_unsigned(value, std::numeric_limits<T>::max(), detail::integer_name<T>()));
      return static_cast<T>(n);
    }
  }
};

template <>
struct Decode<double> {
  static Result<double> decode(const Value& value) { return read_f64(value); }
};

template <>
struct Decode<std::string> {
  static Result<std::string> decode(const Value& value) { return read_string(value); }
};

// The value as it is; never fails.
template <>
struct Decode<Value> {
  static Result<Value> decode(const Value& value);
};

// A string parsed as an absolute URL; a text that is not one is an invalid value whose expected
// part is the parser's reason.
template <>
struct Decode<Url> {
  static Result<Url> decode(const Value& value);
};

template <typename T>
struct Decode<std::optional<T>> {
  static Result<std::optional<T>> decode(const Value& value) {
    if (is_null(value)) return std::optional<T>{};
    auto inner = ARVEL_TRY(Decode<T>::decode(value));
    return std::optional<T>(std::move(inner));
  }
};

template <typename T>
struct Decode<std::vector<T>> {
  static Result<std::vector<T>> decode(const Value& value) {
    auto size = ARVEL_TRY(array_size(value, wanted::sequence));
    std::vector<T> out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      auto element = ARVEL_TRY(Decode<T>::decode(array_element(value, i)));
      out.push_back(std::move(element));
    }
    return out;
  }
};

// Exactly N elements: fewer is "invalid length n, expected an array of length N", more is
// "invalid length n, expected fewer elements in array" once the first N have been read.
template <typename T, std::size_t N>
struct Decode<std::array<T, N>> {
  static Result<std::array<T, N>> decode(const Value& value) {
    const std::string wanted_text = "an array of length " + std::to_string(N);
    auto size = ARVEL_TRY(array_size(value, wanted_text));
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      if (i == size) return std::unexpected(Error::invalid_length(i, wanted_text));
      auto element = ARVEL_TRY(Decode<T>::decode(array_element(value, i)));
      out[i] = std::move(element);
    }
    if (size > N) return std::unexpected(Error::invalid_length(size, wanted::fewer_elements));
    return out;
  }
};

template <typename T>
struct Decode<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> decode(const Value& value) {
    auto size = ARVEL_TRY(object_size(value, wanted::map));
    std::map<std::string, T> out;
    for (std::size_t i = 0; i < size; ++i) {
      auto element = ARVEL_TRY(Decode<T>::decode(member_value(value, i)));
      out.insert_or_assign(member_key(value, i), std::move(element));
    }
    return out;
  }
};

}  // namespace arvel::json
