/*
 * Reads the small window-option types from JSON. Theme and TitleBarStyle are read leniently by
 * lower-cased comparison. The throttling and scroll-bar enums are matched against their name
 * tables. LogicalPosition and PreventOverflowMargin are read as objects, and PreventOverflowConfig
 * as a boolean or a margin. It also gives Theme its written name.
 */
#include "utils/config/window_options_json.h"
#include "utils/try.h"

#include <nlohmann/json.hpp>

#include <string>

namespace arvel::config {
namespace {

// Lower-cases as far as the names compared here can be reached: ASCII letters, and the Kelvin
// sign (U+212A), whose lower case is 'k'. Other characters cannot lower-case into these names.
std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // substr is shorter near the end of the text, so a truncated sequence there never matches and
    // its bytes are copied unchanged.
    if (text.substr(i, 3) == "\xE2\x84\xAA") {
      out += 'k';
      // Skips the sign's two remaining bytes; the loop's ++i passes the third.
      i += 2;
      continue;
    }
    const char c = text[i];
    // Other bytes, including UTF-8 continuation bytes, pass unchanged: "DARK" becomes "dark".
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

std::string_view theme_name(Theme theme) {
  // Only Dark is written as "dark"; Light gives "light".
  return theme == Theme::Dark ? "dark" : "light";
}

}  // namespace arvel::config

namespace arvel::json {

using config::Theme;
using config::TitleBarStyle;

Result<Theme> Decode<Theme>::decode(const Value& value) {
  auto text = ARVEL_TRY(read_string(value));
  // Any other string gives Light: "Dark" gives Dark, and "dim" gives Light.
  return config::lower_case(text) == "dark" ? Theme::Dark : Theme::Light;
}

Result<TitleBarStyle> Decode<TitleBarStyle>::decode(const Value& value) {
  auto text = ARVEL_TRY(read_string(value));
  const std::string lower = config::lower_case(text);
  if (lower == "transparent") return TitleBarStyle::Transparent;
  if (lower == "overlay") return TitleBarStyle::Overlay;
  // Unmatched text falls back to Visible: "OVERLAY" gives Overlay, and "hidden" gives Visible.
  return TitleBarStyle::Visible;
}

Result<config::BackgroundThrottlingPolicy> Decode<config::BackgroundThrottlingPolicy>::decode(
    const Value& value) {
  return read_enum<config::BackgroundThrottlingPolicy>(value,
                                                       config::k_background_throttling_names);
}

Result<config::ScrollBarStyle> Decode<config::ScrollBarStyle>::decode(const Value& value) {
  return read_enum<config::ScrollBarStyle>(value, config::k_scroll_bar_style_names);
}

Result<config::LogicalPosition> Decode<config::LogicalPosition>::decode(const Value& value) {
  config::LogicalPosition out;
  // Unlike the other records here, keys besides "x" and "y" are ignored rather than refused.
  auto status =
      read_struct(value, {"LogicalPosition", UnknownKeys::Ignore}, {{"x", out.x}, {"y", out.y}});
  // The error is moved out, so the caller receives read_struct's failure as it stands.
  if (!status) return std::unexpected(std::move(status.error()));
  return out;
}

Result<config::PreventOverflowMargin> Decode<config::PreventOverflowMargin>::decode(
    const Value& value) {
  config::PreventOverflowMargin out;
  // Default options: the fields are uint32, read through their own decoders.
  auto status =
      read_struct(value, {"PreventOverflowMargin"}, {{"width", out.width}, {"height", out.height}});
  if (!status) return std::unexpected(std::move(status.error()));
  return out;
}

Result<config::PreventOverflowConfig> Decode<config::PreventOverflowConfig>::decode(
    const Value& value) {
  // A boolean matches the flag alternative and an object the margin. true gives the flag, and
  // {"width": 10, "height": 20} gives a margin. A value neither accepts fails under the name
  // "PreventOverflowConfig".
  auto choice = ARVEL_TRY(read_untagged<std::variant<bool, config::PreventOverflowMargin>>(
      value, "PreventOverflowConfig", json::decode<bool>,
      json::decode<config::PreventOverflowMargin>));
  return config::PreventOverflowConfig{std::move(choice)};
}

}  // namespace arvel::json
