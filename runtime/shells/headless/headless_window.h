#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/native_window.h"
#include "runtime/shells/headless/headless_desktop.h"

namespace arvel::runtime::headless {

class HeadlessWebview;

// Height of the title bar of a decorated window, in logical pixels: the simulated frame that
// makes the outer size differ from the inner size.
inline constexpr double k_title_bar_height = 28.0;

// A simulated native window: geometry in physical pixels, every flag of the interface, and the
// events a window system raises when they change, queued on the loop. The scale factor is the
// one of the monitor holding the window's outer position (the primary monitor when none does).
// After `close` the window is gone from the desktop: it raises nothing more and its members
// answer the last values they had.
class HeadlessWindow final : public platform::NativeWindow,
                             public std::enable_shared_from_this<HeadlessWindow> {
 public:
  // What the interface has no getter for, kept for tests to read.
  struct State {
    std::string title;
    // Every boolean attribute; `Visible` is the window's own flag (a hidden application hides the
    // window as well).
    platform::WindowFlags flags;
    bool transparent = false;
    std::optional<platform::Theme> theme;  // the window's own; none follows the application
    platform::TitleBarStyle title_bar_style = platform::TitleBarStyle::Visible;
    std::optional<Position> traffic_light_position;
    std::optional<platform::Rgba> background_color;
    std::optional<platform::WindowEffects> effects;
    std::optional<platform::RgbaImage> icon;
    platform::CursorIcon cursor_icon = platform::CursorIcon::Default;
    // The last attention request; none when none is pending.
    std::optional<platform::UserAttentionType> user_attention;
    int redraw_requests = 0;
    int drag_starts = 0;
    std::optional<platform::ResizeDirection> resize_drag;
  };

  // Builds a window from `attributes` and registers it with `desktop`. The window takes the
  // focus when it is visible and the attributes ask for focus.
  [[nodiscard]] static std::shared_ptr<HeadlessWindow> create(
      std::shared_ptr<HeadlessDesktop> desktop, const platform::WindowAttributes& attributes);
  // Releasing a window that was not closed closes it, as a window system does.
  ~HeadlessWindow() override;
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  // NativeWindow.
  [[nodiscard]] platform::NativeWindowId id() const override { return m_id; }
  [[nodiscard]] std::uint64_t raw_handle() const override;
  [[nodiscard]] bool flag(platform::WindowFlag flag) const override;
  platform::Status set_flag(platform::WindowFlag flag, bool on) override;
  [[nodiscard]] double scale_factor() const override;
  [[nodiscard]] PhysicalPosition<std::int32_t> inner_position() const override;
  [[nodiscard]] PhysicalPosition<std::int32_t> outer_position() const override;
  [[nodiscard]] PhysicalSize<std::uint32_t> inner_size() const override;
  [[nodiscard]] PhysicalSize<std::uint32_t> outer_size() const override;
  [[nodiscard]] std::optional<platform::Monitor> current_monitor() const override;
  void set_inner_size(const Size& size) override;
  void set_min_inner_size(const std::optional<Size>& size) override;
  void set_max_inner_size(const std::optional<Size>& size) override;
  void set_size_constraints(const platform::WindowSizeConstraints& constraints) override;
  void set_outer_position(const Position& position) override;
  void center() override;
  [[nodiscard]] std::string title() const override;
  void set_title(const std::string& title) override;
  [[nodiscard]] platform::Theme theme() const override;
  void set_theme(std::optional<platform::Theme> theme) override;
  void set_title_bar_style(platform::TitleBarStyle style) override;
  void set_traffic_light_position(const Position& position) override;
  void set_background_color(std::optional<platform::Rgba> color) override;
  void set_effects(std::optional<platform::WindowEffects> effects) override;
  void set_icon(std::optional<platform::RgbaImage> icon) override;
  void set_menu(platform::MenuNodePtr menu) override;
  [[nodiscard]] platform::MenuNodePtr menu() const override;
  [[nodiscard]] bool is_focused() const override;
  void set_focus() override;
  void request_user_attention(std::optional<platform::UserAttentionType> type) override;
  void set_cursor_icon(platform::CursorIcon icon) override;
  platform::Status set_cursor_position(const Position& position) override;
  platform::Status start_dragging() override;
  platform::Status start_resize_dragging(platform::ResizeDirection direction) override;
  void request_redraw() override;
  void close() override;

  // For tests.
  [[nodiscard]] const State& state() const { return m_state; }
  [[nodiscard]] const platform::WindowAttributes& attributes() const { return m_attributes; }
  [[nodiscard]] bool is_closed() const { return m_closed; }
  // The web views in this window, oldest first.
  [[nodiscard]] std::vector<std::shared_ptr<HeadlessWebview>> webviews() const;

  // What a user or the system does to the window, with the events that follow.
  // The user drags the border to `size` (clamped by the size limits; nothing when the window is
  // not resizable).
  void simulate_resize(PhysicalSize<std::uint32_t> size);
  // The user drags the window to `position`; reaching a monitor of another scale changes the
  // scale factor too.
  void simulate_move(PhysicalPosition<std::int32_t> position);
  // The user clicks into the window, or into another application.
  void simulate_focus();
  void simulate_blur();
  // The user clicks the close button (nothing when the window is not closable).
  void simulate_close_request();
  // The display's scale factor changes under the window; the logical size is kept.
  void simulate_scale_factor_change(double scale_factor);

  // Used by web views.
  void attach_webview(const std::shared_ptr<HeadlessWebview>& webview);
  void detach_webview(const HeadlessWebview* webview);
  [[nodiscard]] const std::shared_ptr<HeadlessDesktop>& desktop() const { return m_desktop; }

 private:
  // A size limit in the unit it was given in.
  struct Limit {
    double value = 0;
    bool physical = false;
  };
  enum LimitSide { MinWidth, MinHeight, MaxWidth, MaxHeight };
  // Geometry to go back to when leaving maximized or fullscreen.
  struct Placement {
    PhysicalPosition<std::int32_t> outer_position;
    PhysicalSize<std::uint32_t> inner_size;
  };

  HeadlessWindow(std::shared_ptr<HeadlessDesktop> desktop,
                 const platform::WindowAttributes& attributes);

  // Asserts the loop's thread; false once the window is closed, when setters do nothing.
  [[nodiscard]] bool alive() const;
  [[nodiscard]] bool is_fullscreen() const;  // in either fullscreen mode
  // The flags with more to them than a stored value.
  void set_maximized(bool maximized);
  void set_minimized(bool minimized);
  void set_visible(bool visible);
  void set_focusable(bool focusable);
  void raise(platform::ShellWindowEvent event);
  [[nodiscard]] std::uint32_t frame_height() const;  // physical
  [[nodiscard]] PhysicalSize<std::uint32_t> clamp(PhysicalSize<std::uint32_t> size) const;
  // Moves and sizes the window, raising moved and resized for what changed, then follows the
  // monitor under the new position.
  void place(PhysicalPosition<std::int32_t> outer_position, PhysicalSize<std::uint32_t> inner_size);
  void follow_monitor();
  void change_scale_factor(double scale_factor);
  // Keeps the outer frame while the title bar comes or goes; the content takes the difference.
  void change_frame(const std::function<void()>& change);
  // Enters or leaves one of the two fullscreen modes; the monitor's bounds while in either.
  void change_fullscreen(platform::WindowFlag mode, bool on);
  void set_limits(const std::optional<Size>& size, LimitSide width, LimitSide height);
  void apply_limits();
  void mark_closed();

  std::shared_ptr<HeadlessDesktop> m_desktop;
  platform::WindowAttributes m_attributes;
  platform::NativeWindowId m_id = 0;
  bool m_closed = false;
  State m_state;
  platform::MenuNodePtr m_menu;
  PhysicalPosition<std::int32_t> m_outer_position;
  PhysicalSize<std::uint32_t> m_inner_size;
  double m_scale_factor = 1.0;
  std::optional<std::size_t> m_monitor;
  std::array<std::optional<Limit>, 4> m_limits;
  std::optional<Placement> m_before_maximize;
  std::optional<Placement> m_before_fullscreen;
  std::vector<std::weak_ptr<HeadlessWebview>> m_webviews;
};

}  // namespace arvel::runtime::headless
