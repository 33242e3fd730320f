/*
 * Resolves a JSON variant name to its index in a list of names, taking the name from a bare string
 * or from the only key of a one-member object. read_unit_variant builds on read_tagged and also
 * rejects any non-null data under the name.
 */
#include "utils/json/choice.h"
#include "utils/try.h"

#include <nlohmann/json.hpp>

namespace arvel::json {
namespace {

Result<std::size_t> find_variant(std::string_view name, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first match wins, so a name listed twice resolves to its lower index.
    if (names[i] == name) return i;
  }
  return std::unexpected(Error::unknown_variant(name, names));
}

}  // namespace

Result<TaggedVariant> read_tagged(const Value& value, std::span<const std::string_view> names) {
  if (value.is_string()) {
    auto index = ARVEL_TRY(find_variant(value.get_ref<const std::string&>(), names));
    return TaggedVariant{index, nullptr};
  }
  if (!value.is_object()) return std::unexpected(Error::invalid_type(value, wanted::enum_value));
  if (value.size() != 1) {
    return std::unexpected(Error::invalid_value(Found::map(), wanted::single_key_map));
  }
  const auto member = value.begin();
  auto index = ARVEL_TRY(find_variant(member.key(), names));
  // The payload points into `value`, so it stays valid only while that value lives.
  return TaggedVariant{index, &*member};
}

Result<std::size_t> read_unit_variant(const Value& value, std::span<const std::string_view> names) {
  auto tagged = ARVEL_TRY(read_tagged(value, names));
  // A bare name has no payload, and {"Name": null} is accepted as a unit too.
  if (tagged.payload != nullptr && !tagged.payload->is_null()) {
    return std::unexpected(Error::invalid_type(*tagged.payload, wanted::unit));
  }
  return tagged.index;
}

}  // namespace arvel::json
