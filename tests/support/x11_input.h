#pragma once

// The pointer as the X server sees it, moved and clicked through XTest as a user's device would
// be, another client's window that counts the clicks it receives, and what the server knows of a
// window's pixels and properties: for desktop tests of real windows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arvel::testing {

struct PointerPosition {
  int x = 0;
  int y = 0;
  friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
};

// The pointer on the root window.
[[nodiscard]] PointerPosition pointer_position();
// Moves the pointer through the XTest device: to a point, or by an offset (a relative motion,
// as a mouse moves it).
void move_pointer_to(int x, int y);
void move_pointer_by(int dx, int dy);
// Presses and releases the first button where the pointer is.
void click();

// The name of the cursor shown now (XFixes), empty when it has none, and whether the cursor
// image is blank (every pixel transparent).
struct CursorImage {
  std::string name;
  bool blank = false;
};
[[nodiscard]] CursorImage current_cursor();

// A window of another X client, override-redirect so that it sits where it is put, above the
// others; it records the button presses it receives.
class ForeignWindow {
 public:
  ForeignWindow(int x, int y, unsigned width, unsigned height);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  // Button presses received so far (reads what has arrived).
  [[nodiscard]] int presses();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// A window's rectangle in root coordinates.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
[[nodiscard]] std::optional<WindowRect> window_rect(unsigned long window);

// The depth of a window's visual.
[[nodiscard]] int window_depth(unsigned long window);
// The pixel at (x, y) of a window as 0xAARRGGBB (alpha meaningful for depth 32 only).
[[nodiscard]] std::optional<std::uint32_t> window_pixel(unsigned long window, int x, int y);
// The 32-bit values of a window property, or nothing when the window has no such property.
[[nodiscard]] std::optional<std::vector<long>> cardinal_property(unsigned long window,
                                                                 const std::string& name);
// The root window of the default screen.
[[nodiscard]] unsigned long root_window();
// The window's frame parent as the window manager reparented it, or the window itself.
[[nodiscard]] unsigned long toplevel_of(unsigned long window);

}  // namespace arvel::testing
