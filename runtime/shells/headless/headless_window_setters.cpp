/*
 * Implements the window's setters and actions: each one asserts the loop thread through `alive`,
 * does nothing once the window is closed, and then either stores a value in `State` for tests or
 * goes through the geometry helpers (`place`, `change_frame`, `change_fullscreen`, `apply_limits`)
 * that raise moved and resized events. Flags with side effects go to the private `set_visible`,
 * `set_minimized`, `set_maximized` and `set_focusable`, which keep the desktop's focus in step.
 * While fullscreen, size and position requests only update the placement saved for leaving
 * fullscreen, and an explicit size or position ends the maximized state. Every method returning a
 * status returns the default one, closed or not.
 */
#include "runtime/shells/headless/headless_window.h"

#include <algorithm>
#include <utility>

// The window's actions and setters: each does nothing once the window is closed.
namespace arvel::runtime::headless {

using platform::Theme;
using F = platform::WindowFlag;
namespace window_event = platform::window_event;

// The thread assertion runs before the closed check, so a call from another thread is caught even
// on a closed window.
bool HeadlessWindow::alive() const {
  m_desktop->assert_main_thread();
  return !m_closed;
}

platform::Status HeadlessWindow::set_flag(platform::WindowFlag flag, bool on) {
  if (!alive()) return {};
  switch (flag) {
    case F::Visible:
      set_visible(on);
      break;
    case F::Minimized:
      set_minimized(on);
      break;
    case F::Maximized:
      set_maximized(on);
      break;
    case F::Fullscreen:
    case F::SimpleFullscreen:
      change_fullscreen(flag, on);
      break;
    case F::Decorated:
      // Decorating goes through `change_frame`, so the outer frame stays where it is and the
      // content area takes the title bar's height difference.
      change_frame([&] { m_state.flags[F::Decorated] = on; });
      break;
    case F::Focusable:
      set_focusable(on);
      break;
    case F::AlwaysOnTop:
    case F::AlwaysOnBottom:
      // Above and below exclude each other, as under a window manager.
      m_state.flags[flag] = on;
      // Turning one on clears the other; turning one off leaves the other as it was.
      if (on) m_state.flags[flag == F::AlwaysOnTop ? F::AlwaysOnBottom : F::AlwaysOnTop] = false;
      break;
    default:
      // The rest change nothing else in the simulation.
      m_state.flags[flag] = on;
      break;
  }
  return {};
}

void HeadlessWindow::center() {
  // A fullscreen window already covers its monitor, so centring is skipped; without a current
  // monitor nothing moves either.
  if (!alive() || is_fullscreen()) return;
  const auto monitor = current_monitor();
  if (!monitor) return;
  // The outer frame centred in the work area; integer division truncates toward zero.
  const auto& area = monitor->work_area;
  const auto outer = outer_size();
  // The sum is signed 64-bit so that an unsigned width minus a larger outer width goes negative
  // instead of wrapping. For a work area at x 0, 1920 wide, and an outer width of 1000: 0 + 920 /
  // 2 = 460; with an outer width of 2100 it is -180 / 2 = -90.
  const auto x = area.position.x + (std::int64_t{area.size.width} - outer.width) / 2;
  const auto y = area.position.y + (std::int64_t{area.size.height} - outer.height) / 2;
  // The inner size is kept; only the outer position changes.
  place({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, m_inner_size);
}

void HeadlessWindow::request_user_attention(std::optional<platform::UserAttentionType> type) {
  // Passing none clears a pending request.
  if (alive()) m_state.user_attention = type;
}

void HeadlessWindow::set_title(const std::string& title) {
  if (alive()) m_state.title = title;
}

void HeadlessWindow::set_maximized(bool maximized) {
  // Repeating the current value returns early, so a second maximize cannot overwrite the saved
  // placement with the maximized geometry.
  if (maximized == m_state.flags[F::Maximized]) return;
  m_state.flags[F::Maximized] = maximized;
  // While fullscreen, only the flag is recorded; the geometry is left alone.
  if (is_fullscreen()) return;
  if (!maximized) {
    // `exchange` empties the saved placement, so it is restored at most once; when none was saved,
    // for instance because no monitor was found, leaving maximized keeps the current geometry.
    if (auto before = std::exchange(m_before_maximize, std::nullopt)) {
      place(before->outer_position, before->inner_size);
    }
    return;
  }
  const auto monitor = current_monitor();
  if (!monitor) return;
  // Saved before `place` so that it holds the geometry from before maximizing.
  m_before_maximize = Placement{m_outer_position, m_inner_size};
  const auto& area = monitor->work_area;
  // The frame is capped at the work area's height so the unsigned subtraction below cannot wrap. A
  // 1080-pixel-high work area with a 56-pixel frame gives a 1024-pixel-high content area, before
  // `clamp` applies the size limits.
  const std::uint32_t frame = std::min(area.size.height, frame_height());
  place(area.position, clamp({area.size.width, area.size.height - frame}));
}

void HeadlessWindow::set_minimized(bool minimized) {
  m_state.flags[F::Minimized] = minimized;
  // Geometry is untouched; restoring a minimized window does not give it the focus back.
  if (minimized) m_desktop->unfocus(m_id);
}

void HeadlessWindow::set_visible(bool visible) {
  m_state.flags[F::Visible] = visible;
  // Showing a window brings it to the front with the focus, as ordering a window front does.
  if (visible) {
    // `set_focus` checks its own conditions, so showing a minimized or unfocusable window, or one
    // in a hidden application, does not take the focus.
    set_focus();
  } else {
    m_desktop->unfocus(m_id);
  }
}

void HeadlessWindow::set_inner_size(const Size& size) {
  if (!alive()) return;
  // Converted at the current scale factor, then clamped by the size limits.
  const auto physical = clamp(size.to_physical(m_scale_factor));
  if (is_fullscreen()) {
    // While fullscreen, the size is kept for the restore; with no saved placement it is dropped.
    if (m_before_fullscreen) m_before_fullscreen->inner_size = physical;
    return;
  }
  // An explicit size ends the maximized state without restoring the placement from before it.
  m_state.flags[F::Maximized] = false;
  m_before_maximize.reset();
  place(m_outer_position, physical);
}

void HeadlessWindow::set_min_inner_size(const std::optional<Size>& size) {
  if (!alive()) return;
  set_limits(size, MinWidth, MinHeight);
  apply_limits();
}

void HeadlessWindow::set_max_inner_size(const std::optional<Size>& size) {
  if (!alive()) return;
  set_limits(size, MaxWidth, MaxHeight);
  apply_limits();
}

void HeadlessWindow::set_size_constraints(const platform::WindowSizeConstraints& constraints) {
  if (!alive()) return;
  auto limit = [&](std::optional<double> v) -> std::optional<Limit> {
    if (!v) return std::nullopt;
    // All four limits share the single unit given by `constraints.physical`.
    return Limit{*v, constraints.physical};
  };
  // Every side is replaced, so a missing value clears that limit, while the min and max setters
  // touch only their own two sides.
  m_limits = {limit(constraints.min_width), limit(constraints.min_height),
              limit(constraints.max_width), limit(constraints.max_height)};
  apply_limits();
}

void HeadlessWindow::set_outer_position(const Position& position) {
  if (!alive()) return;
  const auto physical = position.to_physical(m_scale_factor);
  if (is_fullscreen()) {
    // As with the size: kept for the restore while fullscreen, dropped when nothing was saved.
    if (m_before_fullscreen) m_before_fullscreen->outer_position = physical;
    return;
  }
  // An explicit move ends the maximized state and forgets the saved placement.
  m_state.flags[F::Maximized] = false;
  m_before_maximize.reset();
  place(physical, m_inner_size);
}

void HeadlessWindow::set_focus() {
  if (!alive()) return;
  // Without all four conditions, the request is dropped silently.
  if (m_state.flags[F::Visible] && !m_state.flags[F::Minimized] && m_state.flags[F::Focusable] &&
      !m_desktop->application_hidden()) {
    m_desktop->focus(m_id);
  }
}

void HeadlessWindow::set_focusable(bool focusable) {
  m_state.flags[F::Focusable] = focusable;
  // Becoming focusable again does not take the focus.
  if (!focusable) m_desktop->unfocus(m_id);
}

void HeadlessWindow::set_icon(std::optional<platform::RgbaImage> icon) {
  if (alive()) m_state.icon = std::move(icon);
}

void HeadlessWindow::set_cursor_icon(platform::CursorIcon icon) {
  if (alive()) m_state.cursor_icon = icon;
}

platform::Status HeadlessWindow::set_cursor_position(const Position& position) {
  if (!alive()) return {};
  // Relative to the content area: the global pointer moves there.
  const auto offset = position.to_physical(m_scale_factor);
  const auto origin = inner_position();
  m_desktop->set_cursor_position(PhysicalPosition<double>{
      static_cast<double>(origin.x) + offset.x, static_cast<double>(origin.y) + offset.y});
  return {};
}

void HeadlessWindow::set_title_bar_style(platform::TitleBarStyle style) {
  if (alive()) change_frame([&] { m_state.title_bar_style = style; });
}

void HeadlessWindow::set_traffic_light_position(const Position& position) {
  if (alive()) m_state.traffic_light_position = position;
}

void HeadlessWindow::set_theme(std::optional<Theme> theme) {
  if (!alive()) return;
  // The effective themes are compared, so clearing the window's own theme raises an event only
  // when the application's theme differs from it.
  const Theme before = this->theme();
  m_state.theme = theme;
  const Theme after = this->theme();
  if (after != before) raise(window_event::ThemeChanged{after});
}

void HeadlessWindow::set_effects(std::optional<platform::WindowEffects> effects) {
  if (alive()) m_state.effects = std::move(effects);
}

void HeadlessWindow::set_background_color(std::optional<platform::Rgba> color) {
  if (alive()) m_state.background_color = color;
}

platform::Status HeadlessWindow::start_dragging() {
  // Only counted; tests read the count through `state()`.
  if (alive()) ++m_state.drag_starts;
  return {};
}

platform::Status HeadlessWindow::start_resize_dragging(platform::ResizeDirection direction) {
  if (alive()) m_state.resize_drag = direction;
  return {};
}

void HeadlessWindow::request_redraw() {
  if (alive()) ++m_state.redraw_requests;
}

void HeadlessWindow::close() {
  // A second close does nothing, so `mark_closed` runs once.
  if (alive()) mark_closed();
}

}  // namespace arvel::runtime::headless
