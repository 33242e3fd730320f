#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/window/dpi_json.h"
#include "runtime/platform/types.h"
#include "utils/config/window_options_json.h"
#include "utils/json/decode.h"

// The JSON forms of the window commands' argument and result types.
namespace arvel {

// One side of a size limit in the unit it was given in: {"Physical": i32} or {"Logical": f64}.
struct PixelUnit {
  double value = 0;
  bool physical = false;
  friend bool operator==(const PixelUnit&, const PixelUnit&) = default;
};

// Inner-size limits as a page gives them: each side in a unit of its own.
// JSON: {"minWidth", "minHeight", "maxWidth", "maxHeight"}, each optional.
struct SizeConstraintsArg {
  std::optional<PixelUnit> min_width, min_height, max_width, max_height;

  // The limits in one unit: the given one when all sides share it, logical pixels at
  // `scale_factor` otherwise.
  [[nodiscard]] runtime::platform::WindowSizeConstraints resolve(double scale_factor) const;
  // Whether resolving needs the window's scale factor (the sides mix units).
  [[nodiscard]] bool mixes_units() const;
};

// {"name", "size", "position", "workArea": {"position", "size"}, "scaleFactor"}.
[[nodiscard]] json::Value monitor_json(const runtime::platform::Monitor& monitor);
[[nodiscard]] json::Value monitor_json(const std::optional<runtime::platform::Monitor>& monitor);
[[nodiscard]] json::Value monitor_json(const std::vector<runtime::platform::Monitor>& monitors);

}  // namespace arvel

namespace arvel::json {
// A name compared after lower-casing; a name not in the list is the default cursor.
template <>
struct Decode<runtime::platform::CursorIcon> {
  static Result<runtime::platform::CursorIcon> decode(const Value& value);
};
// "transparent" or "overlay" after lower-casing; any other text is the visible title bar.
template <>
struct Decode<runtime::platform::TitleBarStyle> {
  static Result<runtime::platform::TitleBarStyle> decode(const Value& value);
};
// {"type": "Critical" | "Informational"}.
template <>
struct Decode<runtime::platform::UserAttentionType> {
  static Result<runtime::platform::UserAttentionType> decode(const Value& value);
};
template <>
struct Decode<runtime::platform::ResizeDirection> {
  static Result<runtime::platform::ResizeDirection> decode(const Value& value);
};
// {"status": "none" | "normal" | "indeterminate" | "paused" | "error", "progress": u64}, both
// optional.
template <>
struct Decode<runtime::platform::ProgressBarStatus> {
  static Result<runtime::platform::ProgressBarStatus> decode(const Value& value);
};
template <>
struct Decode<PixelUnit> {
  static Result<PixelUnit> decode(const Value& value);
};
template <>
struct Decode<SizeConstraintsArg> {
  static Result<SizeConstraintsArg> decode(const Value& value);
};
}  // namespace arvel::json
