#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "utils/json/primitives.h"
#include "utils/try.h"

// Enumerations and choices: values named by a variant name, variants that carry data under their
// name, and untagged choices that try several shapes in turn.
namespace arvel::json {

// Reads a variant without data: the JSON string of its name, or a map with that name as its
// single key and null as its value. Returns the index of the name in `names`.
// Failures: not a string or map: "invalid type: ..., expected string or map"; a map without
// exactly one key: "invalid value: map, expected map with a single key"; an unknown name:
// "unknown variant `X`, expected ..."; a non-null value under the name: "..., expected unit".
[[nodiscard]] Result<std::size_t> read_unit_variant(const Value& value,
                                                    std::span<const std::string_view> names);

// `read_unit_variant` for an enumeration whose enumerators are 0, 1, ... in the order of `names`.
template <typename E, std::size_t N>
[[nodiscard]] Result<E> read_enum(const Value& value,
                                  const std::array<std::string_view, N>& names) {
  auto index = ARVEL_TRY(read_unit_variant(value, names));
  return static_cast<E>(index);
}

// A variant named by the single key of a map, with its data as the key's value
// ({"Logical": {"width": 1, "height": 2}}). A bare name string gives the variant with no
// payload; a variant that needs data then fails with `missing_payload`.
struct TaggedVariant {
  std::size_t index = 0;
  const Value* payload = nullptr;  // inside the decoded value; null for a bare name

  // "invalid type: unit variant, expected newtype variant" (or `wanted::struct_variant`).
  [[nodiscard]] static Error missing_payload(std::string_view wanted = wanted::newtype_variant) {
    return Error::invalid_type(Found::unit_variant(), wanted);
  }
};
[[nodiscard]] Result<TaggedVariant> read_tagged(const Value& value,
                                                std::span<const std::string_view> names);

// An untagged choice: tries each alternative (a callable from `const Value&` to a `Result` of
// something convertible to T) in order and takes the first that succeeds. When none does, fails
// with "data did not match any variant of untagged enum <enum_name>"; the alternatives' own
// errors are dropped.
template <typename T, typename... Alternatives>
[[nodiscard]] Result<T> read_untagged(const Value& value, std::string_view enum_name,
                                      Alternatives&&... alternatives) {
  std::optional<T> chosen;
  auto attempt = [&](auto& alternative) {
    if (chosen) return;
    if (auto result = alternative(value)) chosen.emplace(std::move(*result));
  };
  (attempt(alternatives), ...);
  if (!chosen) return std::unexpected(Error::untagged(enum_name));
  return std::move(*chosen);
}

}  // namespace arvel::json
