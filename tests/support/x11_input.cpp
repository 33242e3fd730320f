/*
 * Helpers for desktop tests that each open their own connection to the display named by the
 * environment and close it on return, except ForeignWindow, which keeps one for its whole life.
 * The pointer helpers inject events through XTest and then sync, so the server has handled them
 * before the call returns. ForeignWindow's window and its button presses belong to its own
 * connection, and presses() drains that queue into a running count. The query helpers read
 * geometry, depth, a pixel, properties and the window tree; with no display they return nothing,
 * zero or an empty value.
 */
#include "tests/support/x11_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace arvel::testing {
namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

// The deleter closes the connection when the pointer goes out of scope; a failed open leaves a
// null pointer, and the deleter is never called on it.
DisplayPtr open_display() {
  return DisplayPtr(XOpenDisplay(nullptr), XCloseDisplay);
}

}  // namespace

PointerPosition pointer_position() {
  auto display = open_display();
  if (!display) return {};
  Window root = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int wx = 0;
  int wy = 0;
  unsigned mask = 0;
  // Only the root coordinates are kept; the other outputs are slots the call requires.
  XQueryPointer(display.get(), DefaultRootWindow(display.get()), &root, &child, &x, &y, &wx, &wy,
                &mask);
  return {x, y};
}

void move_pointer_to(int x, int y) {
  auto display = open_display();
  if (!display) return;
  // Screen -1 means the screen the pointer is on now.
  XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
  // Syncing waits until the server has moved the pointer, so a pointer_position call right after
  // sees the new place.
  XSync(display.get(), False);
}

void move_pointer_by(int dx, int dy) {
  auto display = open_display();
  if (!display) return;
  // The offset is added to where the pointer is: from (100, 100), a move by (10, -5) goes to (110,
  // 95).
  XTestFakeRelativeMotionEvent(display.get(), dx, dy, CurrentTime);
  XSync(display.get(), False);
}

void click() {
  auto display = open_display();
  if (!display) return;
  // Button 1 is pressed and then released with no pause between them, both at the pointer's
  // current place.
  XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
  XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
  XSync(display.get(), False);
}

CursorImage current_cursor() {
  auto display = open_display();
  if (!display) return {};
  XFixesCursorImage* image = XFixesGetCursorImage(display.get());
  if (!image) return {};
  CursorImage out;
  // The name is copied before the image is freed below, because it points into the image's memory.
  if (image->name) out.name = image->name;
  out.blank = true;
  // The product is taken as unsigned long rather than int. For a 24×24 cursor this checks up to
  // 576 pixels and stops at the first one whose top byte (alpha) is not zero.
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i) {
    if ((image->pixels[i] >> 24) != 0) {
      out.blank = false;
      break;
    }
  }
  XFree(image);
  return out;
}

// The connection is kept with the window because the window's button events are queued on that
// connection only; presses accumulates across calls.
struct ForeignWindow::State {
  DisplayPtr display{nullptr, XCloseDisplay};
  Window window = 0;
  int presses = 0;
};

ForeignWindow::ForeignWindow(int x, int y, unsigned width, unsigned height)
    : m_state(std::make_unique<State>()) {
  m_state->display = open_display();
  Display* display = m_state->display.get();
  // Without a display the window stays 0, so the destructor does nothing and presses() returns 0.
  if (!display) return;
  XSetWindowAttributes attributes{};
  // Override-redirect keeps the window manager from moving or framing the window, and the mask
  // makes the server deliver presses to this connection.
  attributes.override_redirect = True;
  attributes.event_mask = ButtonPressMask;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  m_state->window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
  // The window is mapped on top and synced, so it is visible before the constructor returns.
  XMapRaised(display, m_state->window);
  XSync(display, False);
}

ForeignWindow::~ForeignWindow() {
  // The window is destroyed and synced here so it is gone before the test's next step, not only
  // once the connection closes.
  if (m_state->display && m_state->window) {
    XDestroyWindow(m_state->display.get(), m_state->window);
    XSync(m_state->display.get(), False);
  }
}

int ForeignWindow::presses() {
  Display* display = m_state->display.get();
  if (!display) return 0;
  // Syncing brings in the events the server has already sent; the loop then takes every queued
  // press off the queue and adds it to the total.
  XSync(display, False);
  XEvent event;
  while (XCheckWindowEvent(display, m_state->window, ButtonPressMask, &event)) ++m_state->presses;
  return m_state->presses;
}

std::optional<WindowRect> window_rect(unsigned long window) {
  auto display = open_display();
  if (!display) return std::nullopt;
  XWindowAttributes attributes{};
  // A failed query, such as for a window that no longer exists, gives nothing.
  if (!XGetWindowAttributes(display.get(), window, &attributes)) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translating (0, 0) gives the origin of the window's inside in root coordinates.
  XTranslateCoordinates(display.get(), window, attributes.root, 0, 0, &x, &y, &child);
  return WindowRect{x, y, attributes.width, attributes.height};
}

int window_depth(unsigned long window) {
  auto display = open_display();
  if (!display) return 0;
  XWindowAttributes attributes{};
  // Zero stands both for no display and for a failed query.
  if (!XGetWindowAttributes(display.get(), window, &attributes)) return 0;
  return attributes.depth;
}

std::optional<std::uint32_t> window_pixel(unsigned long window, int x, int y) {
  auto display = open_display();
  if (!display) return std::nullopt;
  // A 1×1 image is read at (x, y) over all planes.
  XImage* image = XGetImage(display.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return pixel;
}

std::optional<std::vector<long>> cardinal_property(unsigned long window, const std::string& name) {
  auto display = open_display();
  if (!display) return std::nullopt;
  const Atom atom = XInternAtom(display.get(), name.c_str(), False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Up to 1024 units of 32 bits are read. A type of None means the window has no such property.
  if (XGetWindowProperty(display.get(), window, atom, 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success ||
      type == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  std::vector<long> values;
  // Only format-32 data, which Xlib hands back as an array of long, is copied. A property of
  // format 8 or 16 gives an empty vector rather than nothing.
  if (format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

unsigned long root_window() {
  auto display = open_display();
  // Zero when there is no display.
  return display ? DefaultRootWindow(display.get()) : 0;
}

unsigned long toplevel_of(unsigned long window) {
  auto display = open_display();
  if (!display) return window;
  Window current = window;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // If the tree query fails, the last window reached is returned.
    if (!XQueryTree(display.get(), current, &root, &parent, &children, &count)) return current;
    if (children) XFree(children);
    // The walk stops at the root's child. A window reparented into frame F, whose parent is the
    // root, gives F; a window directly under the root gives itself.
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

}  // namespace arvel::testing
