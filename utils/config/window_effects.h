#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "utils/config/color.h"
#include "utils/json/decode.h"

namespace arvel::config {

// A visual effect of a window's background. JSON: the effect's name (k_window_effect_names).
enum class WindowEffect {
  AppearanceBased,
  Light,
  Dark,
  MediumLight,
  UltraDark,
  Titlebar,
  Selection,
  Menu,
  Popover,
  Sidebar,
  HeaderView,
  Sheet,
  WindowBackground,
  HudWindow,
  FullScreenUI,
  Tooltip,
  ContentBackground,
  UnderWindowBackground,
  UnderPageBackground,
  Mica,
  MicaDark,
  MicaLight,
  Tabbed,
  TabbedDark,
  TabbedLight,
  Blur,
  Acrylic,
};
inline constexpr std::array<std::string_view, 27> k_window_effect_names = {"appearanceBased",
                                                                           "light",
                                                                           "dark",
                                                                           "mediumLight",
                                                                           "ultraDark",
                                                                           "titlebar",
                                                                           "selection",
                                                                           "menu",
                                                                           "popover",
                                                                           "sidebar",
                                                                           "headerView",
                                                                           "sheet",
                                                                           "windowBackground",
                                                                           "hudWindow",
                                                                           "fullScreenUI",
                                                                           "tooltip",
                                                                           "contentBackground",
                                                                           "underWindowBackground",
                                                                           "underPageBackground",
                                                                           "mica",
                                                                           "micaDark",
                                                                           "micaLight",
                                                                           "tabbed",
                                                                           "tabbedDark",
                                                                           "tabbedLight",
                                                                           "blur",
                                                                           "acrylic"};

// Whether the effects follow the window's active state or stay in one state.
enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };
inline constexpr std::array<std::string_view, 3> k_window_effect_state_names = {
    "followsWindowActiveState", "active", "inactive"};

// JSON: {"effects": [names] (required), "state", "radius", "color" (optional)}; other keys are
// refused.
struct WindowEffectsConfig {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<Color> color;

  friend bool operator==(const WindowEffectsConfig&, const WindowEffectsConfig&) = default;
};

}  // namespace arvel::config

namespace arvel::json {
template <>
struct Decode<config::WindowEffect> {
  static Result<config::WindowEffect> decode(const Value& value);
};
template <>
struct Decode<config::WindowEffectState> {
  static Result<config::WindowEffectState> decode(const Value& value);
};
template <>
struct Decode<config::WindowEffectsConfig> {
  static Result<config::WindowEffectsConfig> decode(const Value& value);
};
}  // namespace arvel::json
