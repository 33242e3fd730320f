#pragma once

// Finds top-level windows of the X display by name and asks them to close the way a window
// manager does (WM_DELETE_WINDOW), for end-to-end tests of real programs.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arvel::testing {

struct X11Window {
  unsigned long id;
  int x, y;
  unsigned width, height;
};

// A viewable window whose name is exactly `name`; waits up to `timeout` for it to appear.
[[nodiscard]] std::optional<X11Window> wait_for_window(const std::string& name,
                                                       std::chrono::milliseconds timeout);

// The window that `window` is transient for (its WM_TRANSIENT_FOR property), if any.
[[nodiscard]] std::optional<unsigned long> transient_for(unsigned long window);

// Sends the window a WM_DELETE_WINDOW client message, as a click on its close button would.
bool request_close(unsigned long window);

// Asks the window manager to activate the window (EWMH _NET_ACTIVE_WINDOW, as from a taskbar):
// a minimised window is restored.
bool activate_window(unsigned long window);

// Asks the window manager to add or remove one or two _NET_WM_STATE atoms of a window (EWMH
// client message, as a pager or a user's action on the frame would).
bool change_wm_state(unsigned long window, bool add, const std::string& first,
                     const std::string& second = {});

// What the window manager says of a window (EWMH / ICCCM): the names of the atoms in its
// _NET_WM_STATE ("_NET_WM_STATE_FULLSCREEN", ...), and whether its WM_STATE is Iconic (minimised).
[[nodiscard]] std::vector<std::string> net_wm_state(unsigned long window);
[[nodiscard]] bool is_iconic(unsigned long window);
// The names of the atoms in any atom-list property of the window (_NET_WM_ALLOWED_ACTIONS, ...).
[[nodiscard]] std::vector<std::string> atom_names(unsigned long window,
                                                  const std::string& property);
// Whether the window is mapped and every ancestor too (XWindowAttributes map_state IsViewable).
[[nodiscard]] bool is_viewable(unsigned long window);
// Asks the window manager to minimise the window (ICCCM WM_CHANGE_STATE), as its frame's
// minimise button would.
bool iconify(unsigned long window);

// The class part of the window's WM_CLASS (ICCCM), empty when it has none.
[[nodiscard]] std::string wm_class(unsigned long window);

// Whether a window manager runs on the display (it names its check window on the root).
[[nodiscard]] bool window_manager_running();

// The size of the default screen.
[[nodiscard]] std::pair<int, int> screen_size();

}  // namespace arvel::testing
