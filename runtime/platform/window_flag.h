#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace arvel::runtime::platform {

// The boolean attributes of a native window: read with `NativeWindow::flag`, changed with
// `NativeWindow::set_flag`. A flag the window system cannot show is kept as state and read back.
enum class WindowFlag {
  Resizable,
  Maximizable,
  Minimizable,
  Closable,
  Decorated,
  Visible,
  Minimized,
  Maximized,
  Fullscreen,
  SimpleFullscreen,  // fullscreen without a space of its own
  Enabled,
  Focusable,
  AlwaysOnTop,
  AlwaysOnBottom,
  VisibleOnAllWorkspaces,
  ContentProtected,  // kept out of screen captures
  SkipTaskbar,
  Shadow,
  CursorGrab,
  CursorVisible,
  IgnoreCursorEvents,
};

// How logs name each flag ("failed to set cursor grab: ..."), in the enumeration's order.
inline constexpr std::array<std::string_view, 21> k_window_flag_names = {
    "resizable",         "maximizable",      "minimizable",
    "closable",          "decorations",      "visible",
    "minimized",         "maximized",        "fullscreen",
    "simple fullscreen", "enabled",          "focusable",
    "always on top",     "always on bottom", "visible on all workspaces",
    "content protected", "skip taskbar",     "shadow",
    "cursor grab",       "cursor visible",   "ignore cursor events",
};
inline constexpr std::size_t k_window_flag_count = k_window_flag_names.size();
static_assert(static_cast<std::size_t>(WindowFlag::IgnoreCursorEvents) + 1 == k_window_flag_count);

[[nodiscard]] constexpr std::string_view window_flag_name(WindowFlag flag) {
  return k_window_flag_names[static_cast<std::size_t>(flag)];
}

// One value per flag, indexed by the flag.
class WindowFlags {
 public:
  [[nodiscard]] constexpr bool operator[](WindowFlag flag) const {
    return m_values[static_cast<std::size_t>(flag)];
  }
  constexpr bool& operator[](WindowFlag flag) { return m_values[static_cast<std::size_t>(flag)]; }

 private:
  std::array<bool, k_window_flag_count> m_values{};
};

}  // namespace arvel::runtime::platform
