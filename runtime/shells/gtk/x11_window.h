#pragma once

#include <gdk/gdk.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/shells/gtk/g_object_ptr.h"

// The X11 side of a GDK window, kept apart: the X11 headers define macros (None, Bool, Status)
// that clash with ordinary names.
namespace arvel::runtime::gtk::x11 {

// The X11 window id, or 0 when the window is not an X11 one.
[[nodiscard]] std::uint64_t window_id(GdkWindow* window);

// Asks the window manager to draw the frame in the "dark" or "light" variant; no effect off X11.
void set_theme_variant(GdkWindow* window, const char* variant);

// Asks a compositor to blur what lies behind the whole window (_KDE_NET_WM_BLUR_BEHIND_REGION,
// an empty region meaning the whole window), or removes the request.
void set_blur_behind(GdkWindow* window, bool blur);

// Adds or removes _NET_WM_STATE_DEMANDS_ATTENTION through the window manager (EWMH), which GTK
// does not ask for: it sets only the ICCCM urgency hint.
void set_demands_attention(GdkWindow* window, bool demand);

// The stacking states the window manager holds for the window (_NET_WM_STATE_ABOVE, _BELOW);
// nothing when the window is not an X11 one.
struct Stacking {
  bool above = false;
  bool below = false;
};
[[nodiscard]] std::optional<Stacking> stacking(GdkWindow* window);

// Whether `atom` names the window's _NET_WM_STATE property.
[[nodiscard]] bool is_wm_state(GdkAtom atom);

// Keeps the pointer inside a window with XFixes pointer barriers on the four edges of its
// rectangle. Unlike a pointer grab, other programs' windows above that rectangle still receive
// their input. The barriers follow the window when `confine` is called again after a move or
// resize; they go with `release` or the object.
class PointerConfinement {
 public:
  PointerConfinement() = default;
  ~PointerConfinement();
  PointerConfinement(const PointerConfinement&) = delete;
  PointerConfinement& operator=(const PointerConfinement&) = delete;

  // Puts the barriers around `window`'s rectangle on the screen, replacing earlier ones. Fails
  // with a text when the window is not an X11 one or the X server has no pointer barriers.
  [[nodiscard]] std::optional<std::string> confine(GdkWindow* window);
  void release();
  [[nodiscard]] bool active() const { return static_cast<bool>(m_display); }

 private:
  GObjectPtr<GdkDisplay> m_display;  // held while barriers exist
  std::array<unsigned long, 4> m_barriers{};
};

}  // namespace arvel::runtime::gtk::x11
