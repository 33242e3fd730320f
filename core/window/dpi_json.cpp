/*
 * Decodes the unit-tagged JSON forms of sizes and positions. read_unit reads the Physical/Logical
 * tag and requires a payload, and read_pair reads two numeric members from that payload. Each
 * Decode specialization then picks integer physical types or double logical types by the tag
 * index.
 */
#include "core/window/dpi_json.h"
#include "utils/try.h"

#include <array>
#include <string_view>

namespace arvel::json {
namespace {

// The order fixes the tag index the decoders test: 0 is Physical and 1 is Logical.
constexpr std::array<std::string_view, 2> k_dpi_units = {"Physical", "Logical"};

// The payload under the unit's key; a bare unit name carries none.
Result<TaggedVariant> read_unit(const Value& value) {
  auto tagged = ARVEL_TRY(read_tagged(value, k_dpi_units));
  // A tag given with nothing under it passes read_tagged but is rejected here, so the decoders can
  // always dereference the payload.
  if (tagged.payload == nullptr) return std::unexpected(TaggedVariant::missing_payload());
  return tagged;
}

// Reads the two members `a` and `b` of a record named `name` as numbers of type T.
template <typename T>
Result<std::pair<T, T>> read_pair(const Value& value, std::string_view name, const char* a,
                                  const char* b) {
  T first{};
  T second{};
  // Unknown keys are ignored, so {"width": 800, "height": 600, "scale": 2} reads as (800, 600).
  ARVEL_TRY(read_struct(value, {name, UnknownKeys::Ignore}, {{a, first}, {b, second}}));
  return std::pair{first, second};
}

}  // namespace

Result<runtime::Size> Decode<runtime::Size>::decode(const Value& value) {
  auto unit = ARVEL_TRY(read_unit(value));
  // Any index other than 0 is decoded as Logical.
  if (unit.index == 0) {
    auto pair =
        ARVEL_TRY(read_pair<std::uint32_t>(*unit.payload, "PhysicalSize", "width", "height"));
    return runtime::Size{runtime::PhysicalSize<std::uint32_t>{pair.first, pair.second}};
  }
  auto pair = ARVEL_TRY(read_pair<double>(*unit.payload, "LogicalSize", "width", "height"));
  return runtime::Size{runtime::LogicalSize{pair.first, pair.second}};
}

Result<runtime::Position> Decode<runtime::Position>::decode(const Value& value) {
  auto unit = ARVEL_TRY(read_unit(value));
  if (unit.index == 0) {
    auto pair = ARVEL_TRY(read_pair<std::int32_t>(*unit.payload, "PhysicalPosition", "x", "y"));
    return runtime::Position{runtime::PhysicalPosition<std::int32_t>{pair.first, pair.second}};
  }
  auto pair = ARVEL_TRY(read_pair<double>(*unit.payload, "LogicalPosition", "x", "y"));
  return runtime::Position{runtime::LogicalPosition{pair.first, pair.second}};
}

}  // namespace arvel::json
