/*
 * Readers that turn one JSON value into a primitive, a path or a URL. Each checks the value's kind
 * first and fails with invalid type. It then fails with invalid value when the kind fits but the
 * content or range does not. The array and object accessors give counts and indexed access, so
 * callers can walk containers by position with object members in document order.
 */
#include "utils/json/primitives.h"
#include "utils/json/path.h"

#include <nlohmann/json.hpp>

#include "utils/url.h"

namespace arvel::json {

Result<bool> read_bool(const Value& value) {
  if (!value.is_boolean()) return std::unexpected(Error::invalid_type(value, wanted::boolean));
  return value.get<bool>();
}

Result<std::string> read_string(const Value& value) {
  if (!value.is_string()) return std::unexpected(Error::invalid_type(value, wanted::string));
  return value.get_ref<const std::string&>();
}

Result<double> read_f64(const Value& value) {
  // An integer is a valid f64 too.
  if (!value.is_number()) return std::unexpected(Error::invalid_type(value, wanted::f64));
  // get<double> converts an integer, so 3 reads as 3.0.
  return value.get<double>();
}

Result<std::int64_t> read_signed(const Value& value, std::int64_t min, std::int64_t max,
                                 std::string_view wanted) {
  // Non-negative integers arrive unsigned, so only max can be exceeded: with max 127, the value
  // 200 fails as an invalid value. The comparison casts max to unsigned and relies on it being
  // non-negative.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(max)) {
      return std::unexpected(Error::invalid_value(value, wanted));
    }
    return static_cast<std::int64_t>(n);
  }
  // Floats, strings and the other kinds fail here as the wrong type, so even 1.0 is not accepted
  // as an integer.
  if (!value.is_number_integer()) return std::unexpected(Error::invalid_type(value, wanted));
  const auto n = value.get<std::int64_t>();
  if (n < min || n > max) return std::unexpected(Error::invalid_value(value, wanted));
  return n;
}

Result<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max,
                                    std::string_view wanted) {
  // The reader keeps non-negative integers unsigned and negative ones signed.
  if (!value.is_number_integer()) return std::unexpected(Error::invalid_type(value, wanted));
  // A negative integer has the right type but the wrong value: -1 read as u8 gives "invalid value:
  // integer `-1`, expected u8".
  if (!value.is_number_unsigned()) return std::unexpected(Error::invalid_value(value, wanted));
  const auto n = value.get<std::uint64_t>();
  if (n > max) return std::unexpected(Error::invalid_value(value, wanted));
  return n;
}

Result<std::size_t> array_size(const Value& value, std::string_view wanted) {
  if (!value.is_array()) return std::unexpected(Error::invalid_type(value, wanted));
  return value.size();
}

// There is no bounds check here; callers keep the index below the count from array_size.
const Value& array_element(const Value& value, std::size_t index) {
  return value[index];
}

Result<std::size_t> object_size(const Value& value, std::string_view wanted) {
  if (!value.is_object()) return std::unexpected(Error::invalid_type(value, wanted));
  return value.size();
}

const std::string& member_key(const Value& value, std::size_t index) {
  // Members are reached by position in the ordered object's vector. A key repeated by
  // parse_keeping_repeated_keys therefore still shows up at its own index.
  return (value.get_ref<const Value::object_t&>().begin() + static_cast<std::ptrdiff_t>(index))
      ->first;
}

const Value& member_value(const Value& value, std::size_t index) {
  return (value.get_ref<const Value::object_t&>().begin() + static_cast<std::ptrdiff_t>(index))
      ->second;
}

bool is_null(const Value& value) {
  return value.is_null();
}

Result<Value> Decode<Value>::decode(const Value& value) {
  return value;
}

Result<std::filesystem::path> Decode<std::filesystem::path>::decode(const Value& value) {
  if (!value.is_string()) return std::unexpected(Error::invalid_type(value, wanted::path));
  return std::filesystem::path(value.get_ref<const std::string&>());
}

Result<Url> Decode<Url>::decode(const Value& value) {
  if (!value.is_string()) return std::unexpected(Error::invalid_type(value, wanted::url));
  auto url = Url::parse(value.get_ref<const std::string&>());
  // The URL parser's own message becomes the expected text, so the error reads "invalid value:
  // string "...", expected " followed by that message.
  if (!url) return std::unexpected(Error::invalid_value(value, url.error().message()));
  return std::move(*url);
}

}  // namespace arvel::json
