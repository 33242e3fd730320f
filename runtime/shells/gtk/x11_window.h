#pragma once

#include <gdk/gdk.h>

#include <cstdint>

// The X11 side of a GDK window, kept apart: the X11 headers define macros (None, Bool, Status)
// that clash with ordinary names.
namespace arvel::runtime::gtk::x11 {

// The X11 window id, or 0 when the window is not an X11 one.
[[nodiscard]] std::uint64_t window_id(GdkWindow* window);

// Asks the window manager to draw the frame in the "dark" or "light" variant; no effect off X11.
void set_theme_variant(GdkWindow* window, const char* variant);

}  // namespace arvel::runtime::gtk::x11
