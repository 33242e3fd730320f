#pragma once

#include <nlohmann/json.hpp>

#include "runtime/dpi.h"
#include "utils/json/decode.h"

// The JSON forms of sizes and positions that commands take and answer.
//
// Arguments name their unit as the single key of an object:
//   {"Physical": {"width": u32, "height": u32}}  or  {"Logical": {"width": f64, "height": f64}}
//   {"Physical": {"x": i32, "y": i32}}           or  {"Logical": {"x": f64, "y": f64}}
// Answers are physical: {"width": .., "height": ..} and {"x": .., "y": ..}.
namespace arvel::json {
template <>
struct Decode<runtime::Size> {
  static Result<runtime::Size> decode(const Value& value);
};
template <>
struct Decode<runtime::Position> {
  static Result<runtime::Position> decode(const Value& value);
};
}  // namespace arvel::json

namespace arvel::runtime {

template <typename BasicJson, typename T>
void to_json(BasicJson& out, const PhysicalSize<T>& size) {
  out = BasicJson{{"width", size.width}, {"height", size.height}};
}

template <typename BasicJson, typename T>
void to_json(BasicJson& out, const PhysicalPosition<T>& position) {
  out = BasicJson{{"x", position.x}, {"y", position.y}};
}

}  // namespace arvel::runtime
