/*
 * Converts window command arguments between JSON and the platform's window types, and turns
 * monitors into JSON for the getters. Most decoders match a string against a name table. The
 * cursor decoder takes the matching position as the enumerator, so that table must follow the
 * order of `platform::CursorIcon`. Size limits are decoded side by side, and each side keeps the
 * unit it came in. `resolve` later folds them into one unit, and the caller needs the window's
 * scale factor only when `mixes_units` reports a mix.
 */
#include "core/window/window_arg_json.h"
#include "utils/try.h"

#include <array>
#include <string>
#include <string_view>

namespace arvel {

namespace platform = runtime::platform;

// Remembers the unit of the first side that is given and returns true at the first later side
// whose unit differs. Absent sides are skipped, so with zero or one side given the answer is
// false. Example: min_width Physical and max_height Logical gives true.
bool SizeConstraintsArg::mixes_units() const {
  std::optional<bool> physical;
  for (const auto* side : {&min_width, &min_height, &max_width, &max_height}) {
    if (!*side) continue;
    if (physical && *physical != (*side)->physical) return true;
    physical = (*side)->physical;
  }
  return false;
}

// A given side keeps its value unless the units are mixed and the side is physical; then it is
// divided by `scale_factor`. Example: mixed sides, min_width {Physical 800}, scale 2, gives 400
// logical, while max_width {Logical 1200} stays 1200.
platform::WindowSizeConstraints SizeConstraintsArg::resolve(double scale_factor) const {
  platform::WindowSizeConstraints out;
  const bool mixed = mixes_units();
  bool any_physical = false;
  auto side = [&](const std::optional<PixelUnit>& given) -> std::optional<double> {
    if (!given) return std::nullopt;
    any_physical = any_physical || given->physical;
    if (mixed && given->physical) return given->value / scale_factor;
    return given->value;
  };
  out.min_width = side(min_width);
  out.min_height = side(min_height);
  out.max_width = side(max_width);
  out.max_height = side(max_height);
  // Physical only when at least one side was given and no side was logical. With mixed units every
  // side is logical after the division above, and with no sides the result is logical and empty.
  out.physical = any_physical && !mixed;
  return out;
}

json::Value monitor_json(const platform::Monitor& monitor) {
  json::Value out;
  // An absent name is written as JSON null rather than left out, so the key is always present.
  out["name"] = monitor.name ? json::Value(*monitor.name) : json::Value(nullptr);
  out["size"] = monitor.size;
  out["position"] = monitor.position;
  out["workArea"] = {{"position", monitor.work_area.position}, {"size", monitor.work_area.size}};
  out["scaleFactor"] = monitor.scale_factor;
  return out;
}

json::Value monitor_json(const std::optional<platform::Monitor>& monitor) {
  // No monitor becomes JSON null.
  return monitor ? monitor_json(*monitor) : json::Value(nullptr);
}

json::Value monitor_json(const std::vector<platform::Monitor>& monitors) {
  // An empty list gives an empty array, not null.
  json::Value out = json::Value::array();
  for (const auto& monitor : monitors) out.push_back(monitor_json(monitor));
  return out;
}

}  // namespace arvel

namespace arvel::json {
namespace {

namespace platform = runtime::platform;

// ASCII lower case: no other character lower-cases into the names compared here.
std::string ascii_lower(std::string_view text) {
  // Only the bytes A to Z change; every other byte, non-ASCII ones included, is copied unchanged.
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// In the order of `platform::CursorIcon`.
constexpr std::array<std::string_view, 35> k_cursor_names = {
    "default",   "crosshair",  "hand",       "arrow",        "move",     "text",     "wait",
    "help",      "progress",   "notallowed", "contextmenu",  "cell",     "verticaltext",
    "alias",     "copy",       "nodrop",     "grab",         "grabbing", "allscroll", "zoomin",
    "zoomout",   "eresize",    "nresize",    "neresize",     "nwresize", "sresize",  "seresize",
    "swresize",  "wresize",    "ewresize",   "nsresize",     "neswresize", "nwseresize",
    "colresize", "rowresize"};

constexpr std::array<std::string_view, 2> k_attention_names = {"Critical", "Informational"};
constexpr std::array<std::string_view, 8> k_resize_direction_names = {
    "East", "North", "NorthEast", "NorthWest", "South", "SouthEast", "SouthWest", "West"};
constexpr std::array<std::string_view, 5> k_progress_state_names = {"none", "normal",
                                                                    "indeterminate", "paused",
                                                                    "error"};
// `Decode<PixelUnit>` treats index 0 as physical pixels and any other index as logical, so this
// order must stay.
constexpr std::array<std::string_view, 2> k_units = {"Physical", "Logical"};

}  // namespace

// A value that is not a string fails in `read_string`, but an unknown string is not an error: it
// falls back to the default cursor. Example: "NotAllowed" lower-cases to "notallowed", which sits
// at index 9 of the table.
Result<platform::CursorIcon> Decode<platform::CursorIcon>::decode(const Value& value) {
  auto text = ARVEL_TRY(read_string(value));
  const std::string lower = ascii_lower(text);
  for (std::size_t i = 0; i < k_cursor_names.size(); ++i) {
    if (k_cursor_names[i] == lower) return static_cast<platform::CursorIcon>(i);
  }
  return platform::CursorIcon::Default;
}

Result<platform::TitleBarStyle> Decode<platform::TitleBarStyle>::decode(const Value& value) {
  // Parsing of the text is left to the configuration's own title-bar decoder; this decoder only
  // maps its result.
  auto style = ARVEL_TRY(json::decode<config::TitleBarStyle>(value));
  switch (style) {
    case config::TitleBarStyle::Transparent:
      return platform::TitleBarStyle::Transparent;
    case config::TitleBarStyle::Overlay:
      return platform::TitleBarStyle::Overlay;
    case config::TitleBarStyle::Visible:
      // Visible shares the fall-through below with any case the switch does not return from.
      break;
  }
  return platform::TitleBarStyle::Visible;
}

Result<platform::UserAttentionType> Decode<platform::UserAttentionType>::decode(
    const Value& value) {
  // Tagged inside the object: the variant's name is the value of "type".
  if (!value.is_object()) {
    return std::unexpected(
        Error::invalid_type(value, "internally tagged enum UserAttentionType"));
  }
  // An object without "type" is a missing-field error; the value under "type" is matched against
  // `k_attention_names`.
  const auto type = value.find("type");
  if (type == value.end()) return std::unexpected(Error::missing_field("type"));
  return read_enum<platform::UserAttentionType>(*type, k_attention_names);
}

Result<platform::ResizeDirection> Decode<platform::ResizeDirection>::decode(const Value& value) {
  return read_enum<platform::ResizeDirection>(value, k_resize_direction_names);
}

Result<platform::ProgressBarStatus> Decode<platform::ProgressBarStatus>::decode(
    const Value& value) {
  std::optional<platform::ProgressBarState> state;
  std::optional<std::uint64_t> progress;
  // Unknown keys are ignored and absent keys leave `state` and `progress` empty, so `{}` decodes
  // to a status with neither set.
  auto status = read_struct(
      value, {"ProgressBarState", UnknownKeys::Ignore, AbsentFields::KeepDefault},
      {{"status", state,
        +[](const Value& v) -> Result<std::optional<platform::ProgressBarState>> {
          // A null "status" is treated like an absent one.
          if (is_null(v)) return std::nullopt;
          auto read = ARVEL_TRY(read_enum<platform::ProgressBarState>(v, k_progress_state_names));
          return read;
        }},
       {"progress", progress}});
  if (!status) return std::unexpected(std::move(status.error()));
  return platform::ProgressBarStatus{state, progress};
}

Result<PixelUnit> Decode<PixelUnit>::decode(const Value& value) {
  // A missing payload is an error. Example: {"Physical": 300} decodes to {300.0, physical}, and
  // {"Logical": 150.5} decodes to {150.5, logical}.
  auto tagged = ARVEL_TRY(read_tagged(value, k_units));
  if (tagged.payload == nullptr) return std::unexpected(TaggedVariant::missing_payload());
  if (tagged.index == 0) {
    // The physical payload is decoded as a 32-bit integer and only then widened to double.
    auto n = ARVEL_TRY(json::decode<std::int32_t>(*tagged.payload));
    return PixelUnit{static_cast<double>(n), true};
  }
  auto n = ARVEL_TRY(json::decode<double>(*tagged.payload));
  return PixelUnit{n, false};
}

Result<SizeConstraintsArg> Decode<SizeConstraintsArg>::decode(const Value& value) {
  SizeConstraintsArg out;
  // The sides are read straight into `out`'s optionals; absent sides stay empty and unknown keys
  // are ignored.
  ARVEL_TRY(read_struct(value,
                        {"WindowSizeConstraints", UnknownKeys::Ignore, AbsentFields::KeepDefault},
                        {{"minWidth", out.min_width},
                         {"minHeight", out.min_height},
                         {"maxWidth", out.max_width},
                         {"maxHeight", out.max_height}}));
  return out;
}
}  // namespace arvel::json
