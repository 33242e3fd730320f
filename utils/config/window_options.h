#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

// Small value types of a window's configuration. Their JSON forms are in window_options_json.h.
namespace arvel::config {

// Read from any string: lower-cased, "dark" is Dark and every other text Light.
// Written as "light" / "dark".
enum class Theme { Light, Dark };
[[nodiscard]] std::string_view theme_name(Theme theme);

// Read from any string: lower-cased, "transparent" and "overlay" name those styles and every
// other text is Visible.
enum class TitleBarStyle { Visible, Transparent, Overlay };

// How a hidden or background web view's timers and rendering are slowed.
enum class BackgroundThrottlingPolicy { Disabled, Suspend, Throttle };
inline constexpr std::array<std::string_view, 3> k_background_throttling_names = {
    "disabled", "suspend", "throttle"};

enum class ScrollBarStyle { Default, FluentOverlay };
inline constexpr std::array<std::string_view, 2> k_scroll_bar_style_names = {"default",
                                                                             "fluentOverlay"};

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

// A position in logical pixels. JSON: {"x": number, "y": number}.
struct LogicalPosition {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// The room, in physical pixels, a window must leave free inside its monitor's work area.
struct PreventOverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PreventOverflowMargin&, const PreventOverflowMargin&) = default;
};

// Keep a window inside the work area: a flag, or the margin to keep free.
// JSON: a boolean or {"width": u32, "height": u32}.
struct PreventOverflowConfig {
  std::variant<bool, PreventOverflowMargin> value = false;
  friend bool operator==(const PreventOverflowConfig&, const PreventOverflowConfig&) = default;
};

// Identifier of a web view's website data store (a UUID). JSON: an array of 16 numbers 0..255.
using DataStoreIdentifier = std::array<std::uint8_t, 16>;

}  // namespace arvel::config
