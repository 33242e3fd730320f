/*
 * Performs X11-only operations on GDK windows: reading the XID, setting the frame's theme variant,
 * requesting blur-behind and demands-attention, reading the above and below stacking state, and
 * confining the pointer with XFixes barriers. Each function that takes a window first checks that
 * it is an X11 one and otherwise does nothing or returns an empty result. PointerConfinement keeps
 * a reference to the display beside the four barrier ids so that release destroys them on the same
 * connection; confine calls release before creating barriers, so a repeated call replaces them
 * instead of adding more.
 */
#include "runtime/shells/gtk/x11_window.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace arvel::runtime::gtk::x11 {

std::uint64_t window_id(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
  return GDK_WINDOW_XID(window);
}

// The const_cast is there because the GDK call takes a non-const char pointer.
void set_theme_variant(GdkWindow* window, const char* variant) {
  if (window && GDK_IS_X11_WINDOW(window))
    gdk_x11_window_set_theme_variant(window, const_cast<char*>(variant));
}

void set_blur_behind(GdkWindow* window, bool blur) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const Atom atom =
      gdk_x11_get_xatom_by_name_for_display(gdk_display, "_KDE_NET_WM_BLUR_BEHIND_REGION");
  if (blur) {
    // No rectangles: the whole window.
    XChangeProperty(display, GDK_WINDOW_XID(window), atom, XA_CARDINAL, 32, PropModeReplace,
                    nullptr, 0);
  } else {
    XDeleteProperty(display, GDK_WINDOW_XID(window), atom);
  }
}

void set_demands_attention(GdkWindow* window, bool demand) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  // Zero-initialised, so data.l[2], a second state, and data.l[4] stay 0.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(window);
  event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_STATE");
  event.xclient.format = 32;
  event.xclient.data.l[0] = demand ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(
      gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_STATE_DEMANDS_ATTENTION"));
  event.xclient.data.l[3] = 1;  // a normal application asks
  // A state change is sent to the root window with these masks, as EWMH requires, so that the
  // window manager updates _NET_WM_STATE itself.
  XSendEvent(display, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(window))),
             False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

std::optional<Stacking> stacking(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const Atom above = gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_STATE_ABOVE");
  const Atom below = gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_STATE_BELOW");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Stacking out;
  // An X error from the request, such as one for a window already destroyed, is trapped and
  // dropped instead of reaching GDK's error handler; the checks below then leave both flags false.
  gdk_x11_display_error_trap_push(gdk_display);
  const int status =
      XGetWindowProperty(display, GDK_WINDOW_XID(window),
                         gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_STATE"), 0,
                         1024, False, XA_ATOM, &type, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
  // Xlib returns format-32 data as an array of longs, which is the size of Atom, so count atoms
  // can be scanned in place.
  if (status == Success && data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    out.above = std::find(atoms, atoms + count, above) != atoms + count;
    out.below = std::find(atoms, atoms + count, below) != atoms + count;
  }
  if (data) XFree(data);
  // An X11 window whose property is missing or unreadable gives a Stacking with both flags false,
  // not nullopt.
  return out;
}

bool is_wm_state(GdkAtom atom) {
  return atom == gdk_atom_intern_static_string("_NET_WM_STATE");
}

PointerConfinement::~PointerConfinement() {
  release();
}

std::optional<std::string> PointerConfinement::confine(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return "the window is not an X11 window";
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // Pointer barriers need XFixes 5 or newer; a server reporting major version 4 fails here.
  if (!XFixesQueryExtension(display, &event_base, &error_base) ||
      !XFixesQueryVersion(display, &major, &minor) || major < 5) {
    return "the X server has no pointer barriers (XFixes 5)";
  }
  // The rectangle in root coordinates and device pixels, as the server sees the window.
  const Window xid = GDK_WINDOW_XID(window);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xid, &attributes)) return "the window is gone";
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translates the window's origin to root coordinates; a window at 100,50 that is 800 by 600
  // gives right 900 and bottom 650.
  XTranslateCoordinates(display, xid, attributes.root, 0, 0, &x, &y, &child);
  // A barrier holds the pointer on the last pixel before it when it is met moving right or
  // down, and on its own when met moving left or up.
  const int right = x + std::max(1, attributes.width);
  // The max(1, ...) keeps a zero-sized window from producing a zero-length barrier: a width of 0
  // still gives right = x + 1.
  const int bottom = y + std::max(1, attributes.height);

  // The old barriers go first, so a second confine after a move leaves four barriers, not eight.
  release();
  m_display = GObjectPtr<GdkDisplay>::ref(gdk_display);
  // Blocking in both directions: the pointer stays on the side it is on.
  const Window root = attributes.root;
  // Top, right, bottom and left edges in that order; directions 0 and no device list make each
  // barrier apply to every direction and every pointer device.
  m_barriers = {
      XFixesCreatePointerBarrier(display, root, x, y, right, y, 0, 0, nullptr),
      XFixesCreatePointerBarrier(display, root, right, y, right, bottom, 0, 0, nullptr),
      XFixesCreatePointerBarrier(display, root, x, bottom, right, bottom, 0, 0, nullptr),
      XFixesCreatePointerBarrier(display, root, x, y, x, bottom, 0, 0, nullptr),
  };
  // A pointer outside the window is brought in, so that the barriers hold it there.
  int pointer_x = 0;
  int pointer_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int mask = 0;
  Window pointer_root = 0;
  Window pointer_child = 0;
  // The outside test uses the same half-open box; in the example above a pointer at x 900 counts
  // as outside and is warped to 400,300 in window coordinates, which is 500,350 on the root.
  if (XQueryPointer(display, root, &pointer_root, &pointer_child, &pointer_x, &pointer_y, &window_x,
                    &window_y, &mask) &&
      (pointer_x < x || pointer_x >= right || pointer_y < y || pointer_y >= bottom)) {
    XWarpPointer(display, 0, xid, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
  }
  // Sends the barrier requests and any warp to the server now rather than with a later batch.
  XFlush(display);
  return std::nullopt;
}

void PointerConfinement::release() {
  // With no display held there are no barriers, so calling release while inactive or twice in a
  // row does nothing.
  if (!m_display) return;
  Display* display = GDK_DISPLAY_XDISPLAY(m_display.get());
  // Ids left at 0 are skipped.
  for (unsigned long barrier : m_barriers) {
    if (barrier) XFixesDestroyPointerBarrier(display, barrier);
  }
  XFlush(display);
  m_barriers = {};
  m_display.reset();
}

}  // namespace arvel::runtime::gtk::x11
