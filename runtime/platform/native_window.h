#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "runtime/platform/menu.h"
#include "runtime/platform/types.h"
#include "runtime/platform/window_flag.h"

namespace arvel::runtime::platform {

// A shell operation's outcome: nothing, or the shell's own failure text.
using Status = std::expected<void, std::string>;

// What a native window is built from. Sizes are logical unless stated.
struct WindowAttributes {
  std::string title;
  std::optional<Size> inner_size;  // 800 x 600 logical when absent
  WindowSizeConstraints constraints;
  std::optional<Position> position;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool focused = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool shadow = true;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> window_classname;
  std::optional<Rgba> background_color;
  std::optional<WindowEffects> effects;
  std::optional<RgbaImage> icon;
  // The native window of the parent window, when the window is a child of another.
  std::weak_ptr<class NativeWindow> parent;
};

// One native window. Every member runs on the main thread. Sizes and positions read back are
// physical pixels.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  [[nodiscard]] virtual NativeWindowId id() const = 0;
  // An opaque handle for embedders (the X11 window id on the GTK shell, 0 when unrealised).
  [[nodiscard]] virtual std::uint64_t raw_handle() const = 0;

  // Boolean attributes (window_flag.h).
  [[nodiscard]] virtual bool flag(WindowFlag flag) const = 0;
  virtual Status set_flag(WindowFlag flag, bool on) = 0;

  // Geometry. The inner size is the content area's: where web views are laid out (below a menu
  // bar, when there is one).
  [[nodiscard]] virtual double scale_factor() const = 0;
  [[nodiscard]] virtual PhysicalPosition<std::int32_t> inner_position() const = 0;
  [[nodiscard]] virtual PhysicalPosition<std::int32_t> outer_position() const = 0;
  [[nodiscard]] virtual PhysicalSize<std::uint32_t> inner_size() const = 0;
  [[nodiscard]] virtual PhysicalSize<std::uint32_t> outer_size() const = 0;
  [[nodiscard]] virtual std::optional<Monitor> current_monitor() const = 0;
  virtual void set_inner_size(const Size& size) = 0;
  virtual void set_min_inner_size(const std::optional<Size>& size) = 0;
  virtual void set_max_inner_size(const std::optional<Size>& size) = 0;
  virtual void set_size_constraints(const WindowSizeConstraints& constraints) = 0;
  virtual void set_outer_position(const Position& position) = 0;
  // The system's own centring of the window on its monitor.
  virtual void center() = 0;

  // Look.
  [[nodiscard]] virtual std::string title() const = 0;
  virtual void set_title(const std::string& title) = 0;
  [[nodiscard]] virtual Theme theme() const = 0;
  virtual void set_theme(std::optional<Theme> theme) = 0;
  virtual void set_title_bar_style(TitleBarStyle style) = 0;
  virtual void set_traffic_light_position(const Position& position) = 0;
  virtual void set_background_color(std::optional<Rgba> color) = 0;
  // Background materials (none: the plain background). A shell draws what its window system can
  // and logs what it cannot.
  virtual void set_effects(std::optional<WindowEffects> effects) = 0;
  virtual void set_icon(std::optional<RgbaImage> icon) = 0;
  // The window's own menu, shown instead of the application menu (null: the application menu).
  // The menu bar sits above the content area and never takes its height from it.
  virtual void set_menu(MenuNodePtr menu) = 0;
  [[nodiscard]] virtual MenuNodePtr menu() const = 0;

  // Focus, attention and the pointer.
  [[nodiscard]] virtual bool is_focused() const = 0;
  virtual void set_focus() = 0;
  virtual void request_user_attention(std::optional<UserAttentionType> type) = 0;
  virtual void set_cursor_icon(CursorIcon icon) = 0;
  virtual Status set_cursor_position(const Position& position) = 0;
  virtual Status start_dragging() = 0;
  virtual Status start_resize_dragging(ResizeDirection direction) = 0;
  virtual void request_redraw() = 0;

  // Closes and releases the native window; the shell then reports it destroyed.
  virtual void close() = 0;
};

}  // namespace arvel::runtime::platform
