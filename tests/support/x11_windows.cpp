/*
 * Window queries and requests for end-to-end tests. Each opens its own display connection, and
 * most hold an IgnoreXErrors guard for the call, so a window that has vanished makes a request
 * fail instead of ending the process. wait_for_window polls the whole tree every 50 ms for a
 * viewable window with exactly the given name. The close, activate and state requests build a
 * format-32 client message through send_client_message. The readers decode property data through
 * property_items into atom names, the iconic state and whether a window manager is running.
 */
#include "tests/support/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <thread>

namespace arvel::testing {
namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr open_display() { return DisplayPtr(XOpenDisplay(nullptr), XCloseDisplay); }

// Other programs on the display create and destroy windows while the tree is walked: a window
// listed a moment ago may be gone when it is asked about. Xlib's default handler ends the process
// on that error; while a walk runs, failed requests just fail.
class IgnoreXErrors {
 public:
  // The installed handler returns 0 for every error; the one it replaces is kept so it can be put
  // back.
  explicit IgnoreXErrors(Display* display)
      : m_display(display), m_previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;
  ~IgnoreXErrors() {
    XSync(m_display, False);  // errors of this walk arrive while it is still ignored
    // The error handler is shared by the whole process, not held per connection, so it is restored
    // once this guard ends.
    XSetErrorHandler(m_previous);
  }

 private:
  Display* m_display;
  int (*m_previous)(Display*, XErrorEvent*);
};

// A window with no name gives nothing, which compares unequal to every string, the empty one too.
std::optional<std::string> window_name(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    std::string out(name);
    XFree(name);
    return out;
  }
  return std::nullopt;
}

// Depth-first search for the first window that is viewable and has the name. Any other window is
// searched below, so a client window named inside an unnamed window-manager frame is found one
// level down.
std::optional<X11Window> find(Display* display, Window root, const std::string& name) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  // A window that vanished before the query ends this branch with nothing.
  if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return std::nullopt;
  std::optional<X11Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // Children that vanish between the listing and this query are skipped.
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state == IsViewable && window_name(display, children[i]) == name) {
      int x = 0, y = 0;
      Window child;
      XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child);
      found = X11Window{children[i], x, y, static_cast<unsigned>(attributes.width),
                        static_cast<unsigned>(attributes.height)};
    } else {
      found = find(display, children[i], name);
    }
  }
  // The child list is freed whether or not a match was found.
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<X11Window> wait_for_window(const std::string& name,
                                         std::chrono::milliseconds timeout) {
  // The deadline is on the steady clock, so changes to the wall clock do not stretch or cut the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {  // looks at least once, also with no time to wait
    // Each attempt opens a new connection. If opening fails, the loop still waits and retries
    // until the deadline; a 200 ms timeout allows about four or five attempts.
    if (auto display = open_display()) {
      const IgnoreXErrors ignore(display.get());
      if (auto window = find(display.get(), DefaultRootWindow(display.get()), name)) return window;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<unsigned long> transient_for(unsigned long window) {
  auto display = open_display();
  if (!display) return std::nullopt;
  const IgnoreXErrors ignore(display.get());
  Window parent = 0;
  // No hint, or a hint naming window 0, gives nothing.
  if (!XGetTransientForHint(display.get(), window, &parent) || parent == 0) return std::nullopt;
  return parent;
}

namespace {

enum class Recipient { Window, WindowManager };

// Sends `window` the 32-bit client message `type`, its data filled by `fill` (atoms are interned
// on the display it is given): to the window itself, or to the root window as a request to the
// window manager (EWMH).
bool send_client_message(unsigned long window, const char* type, Recipient recipient,
                         const std::function<void(Display*, long*)>& fill) {
  auto display = open_display();
  if (!display) return false;
  const IgnoreXErrors ignore(display.get());
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  // The type atom is created if it does not exist yet.
  event.xclient.message_type = XInternAtom(display.get(), type, False);
  event.xclient.format = 32;
  fill(display.get(), event.xclient.data.l);
  const bool to_window = recipient == Recipient::Window;
  // With no event mask, the message goes to the client that created the window. Sent to the root
  // with the substructure masks, it reaches the window manager, which listens there for redirects.
  const bool sent =
      XSendEvent(display.get(), to_window ? window : DefaultRootWindow(display.get()), False,
                 to_window ? NoEventMask : SubstructureRedirectMask | SubstructureNotifyMask,
                 &event) != 0;
  // Flushing sends the event without waiting. The result only says it was sent, not that anyone
  // acted on it.
  XFlush(display.get());
  return sent;
}

}  // namespace

bool request_close(unsigned long window) {
  // The data holds the WM_DELETE_WINDOW atom and CurrentTime as the timestamp.
  return send_client_message(window, "WM_PROTOCOLS", Recipient::Window, [](Display* d, long* l) {
    l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    l[1] = CurrentTime;
  });
}

bool activate_window(unsigned long window) {
  return send_client_message(window, "_NET_ACTIVE_WINDOW", Recipient::WindowManager,
                             [](Display*, long* l) {
                               l[0] = 2;  // the request comes from a pager or taskbar
                               l[1] = CurrentTime;
                             });
}

bool change_wm_state(unsigned long window, bool add, const std::string& first,
                     const std::string& second) {
  return send_client_message(
      window, "_NET_WM_STATE", Recipient::WindowManager, [&](Display* d, long* l) {
        l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
        l[1] = static_cast<long>(XInternAtom(d, first.c_str(), False));
        // With no second name the slot is 0, so only one state changes.
        l[2] = second.empty() ? 0 : static_cast<long>(XInternAtom(d, second.c_str(), False));
        l[3] = 2;  // the request comes from a pager or taskbar
      });
}

namespace {

// The 32-bit items of a window's property, empty when it has none.
std::vector<unsigned long> property_items(Display* display, Window window, const char* name,
                                          Atom type) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  // Only a property of the requested type returns data. Format-32 items arrive as one unsigned
  // long each.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                         &actual_type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

}  // namespace

std::vector<std::string> net_wm_state(unsigned long window) {
  return atom_names(window, "_NET_WM_STATE");
}

std::vector<std::string> atom_names(unsigned long window, const std::string& property) {
  auto display = open_display();
  if (!display) return {};
  const IgnoreXErrors ignore(display.get());
  std::vector<std::string> names;
  // The property is read as a list of atoms; an atom whose name cannot be fetched is skipped.
  for (unsigned long atom : property_items(display.get(), window, property.c_str(), XA_ATOM)) {
    if (char* name = XGetAtomName(display.get(), atom)) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

bool is_viewable(unsigned long window) {
  auto display = open_display();
  if (!display) return false;
  const IgnoreXErrors ignore(display.get());
  XWindowAttributes attributes{};
  // False when there is no display or the query fails.
  return XGetWindowAttributes(display.get(), window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool iconify(unsigned long window) {
  auto display = open_display();
  if (!display) return false;
  const IgnoreXErrors ignore(display.get());
  // A nonzero result means the request was sent, not that the window was minimised; the flush
  // sends it at once.
  const bool sent = XIconifyWindow(display.get(), window, DefaultScreen(display.get())) != 0;
  XFlush(display.get());
  return sent;
}

bool is_iconic(unsigned long window) {
  auto display = open_display();
  if (!display) return false;
  const IgnoreXErrors ignore(display.get());
  const Atom wm_state = XInternAtom(display.get(), "WM_STATE", False);
  // The WM_STATE property's type is the WM_STATE atom itself, and its first item is the state.
  const auto items = property_items(display.get(), window, "WM_STATE", wm_state);
  return !items.empty() && items.front() == IconicState;
}

std::string wm_class(unsigned long window) {
  auto display = open_display();
  if (!display) return {};
  const IgnoreXErrors ignore(display.get());
  XClassHint hint{};
  if (!XGetClassHint(display.get(), window, &hint)) return {};
  // Only the class is returned, but the name and class strings are both freed.
  std::string out = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return out;
}

bool window_manager_running() {
  auto display = open_display();
  if (!display) return false;
  const IgnoreXErrors ignore(display.get());
  // A window manager that follows EWMH names a check window on the root; one that does not set
  // this property is not detected.
  return !property_items(display.get(), DefaultRootWindow(display.get()),
                         "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
              .empty();
}

std::pair<int, int> screen_size() {
  auto display = open_display();
  if (!display) return {0, 0};
  // These macros only read data the connection already holds, so no error guard is needed.
  return {DisplayWidth(display.get(), DefaultScreen(display.get())),
          DisplayHeight(display.get(), DefaultScreen(display.get()))};
}

}  // namespace arvel::testing
