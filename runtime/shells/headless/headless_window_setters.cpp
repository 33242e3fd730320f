#include "runtime/shells/headless/headless_window.h"

#include <algorithm>
#include <utility>

// The window's actions and setters: each does nothing once the window is closed.
namespace arvel::runtime::headless {

using platform::Theme;
namespace window_event = platform::window_event;

bool HeadlessWindow::alive() const {
  m_desktop->assert_main_thread();
  return !m_closed;
}

void HeadlessWindow::center() {
  if (!alive() || m_state.fullscreen || m_state.simple_fullscreen) return;
  const auto monitor = current_monitor();
  if (!monitor) return;
  // The outer frame centred in the work area; integer division truncates toward zero.
  const auto& area = monitor->work_area;
  const auto outer = outer_size();
  const auto x = area.position.x + (std::int64_t{area.size.width} - outer.width) / 2;
  const auto y = area.position.y + (std::int64_t{area.size.height} - outer.height) / 2;
  place({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, m_inner_size);
}

void HeadlessWindow::request_user_attention(std::optional<platform::UserAttentionType> type) {
  if (alive()) m_state.user_attention = type;
}

void HeadlessWindow::set_enabled(bool enabled) {
  if (alive()) m_state.enabled = enabled;
}

void HeadlessWindow::set_resizable(bool resizable) {
  if (alive()) m_state.resizable = resizable;
}

void HeadlessWindow::set_maximizable(bool maximizable) {
  if (alive()) m_state.maximizable = maximizable;
}

void HeadlessWindow::set_minimizable(bool minimizable) {
  if (alive()) m_state.minimizable = minimizable;
}

void HeadlessWindow::set_closable(bool closable) {
  if (alive()) m_state.closable = closable;
}

void HeadlessWindow::set_title(const std::string& title) {
  if (alive()) m_state.title = title;
}

void HeadlessWindow::set_maximized(bool maximized) {
  if (!alive() || maximized == m_state.maximized) return;
  m_state.maximized = maximized;
  if (m_state.fullscreen || m_state.simple_fullscreen) return;
  if (!maximized) {
    if (auto before = std::exchange(m_before_maximize, std::nullopt)) {
      place(before->outer_position, before->inner_size);
    }
    return;
  }
  const auto monitor = current_monitor();
  if (!monitor) return;
  m_before_maximize = Placement{m_outer_position, m_inner_size};
  const auto& area = monitor->work_area;
  const std::uint32_t frame = std::min(area.size.height, frame_height());
  place(area.position, clamp({area.size.width, area.size.height - frame}));
}

void HeadlessWindow::set_minimized(bool minimized) {
  if (!alive()) return;
  m_state.minimized = minimized;
  if (minimized) m_desktop->unfocus(m_id);
}

void HeadlessWindow::set_visible(bool visible) {
  if (!alive()) return;
  m_state.visible = visible;
  // Showing a window brings it to the front with the focus, as ordering a window front does.
  if (visible) {
    set_focus();
  } else {
    m_desktop->unfocus(m_id);
  }
}

void HeadlessWindow::set_decorations(bool decorations) {
  if (alive()) change_frame([&] { m_state.decorated = decorations; });
}

void HeadlessWindow::set_shadow(bool shadow) {
  if (alive()) m_state.shadow = shadow;
}

void HeadlessWindow::set_always_on_bottom(bool on_bottom) {
  if (alive()) m_state.always_on_bottom = on_bottom;
}

void HeadlessWindow::set_always_on_top(bool on_top) {
  if (alive()) m_state.always_on_top = on_top;
}

void HeadlessWindow::set_visible_on_all_workspaces(bool visible) {
  if (alive()) m_state.visible_on_all_workspaces = visible;
}

void HeadlessWindow::set_content_protected(bool protected_) {
  if (alive()) m_state.content_protected = protected_;
}

void HeadlessWindow::set_inner_size(const Size& size) {
  if (!alive()) return;
  const auto physical = clamp(size.to_physical(m_scale_factor));
  if (m_state.fullscreen || m_state.simple_fullscreen) {
    if (m_before_fullscreen) m_before_fullscreen->inner_size = physical;
    return;
  }
  m_state.maximized = false;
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
    return Limit{*v, constraints.physical};
  };
  m_limits = {limit(constraints.min_width), limit(constraints.min_height),
              limit(constraints.max_width), limit(constraints.max_height)};
  apply_limits();
}

void HeadlessWindow::set_outer_position(const Position& position) {
  if (!alive()) return;
  const auto physical = position.to_physical(m_scale_factor);
  if (m_state.fullscreen || m_state.simple_fullscreen) {
    if (m_before_fullscreen) m_before_fullscreen->outer_position = physical;
    return;
  }
  m_state.maximized = false;
  m_before_maximize.reset();
  place(physical, m_inner_size);
}

void HeadlessWindow::set_fullscreen(bool fullscreen) {
  if (alive()) change_fullscreen(&State::fullscreen, fullscreen);
}

void HeadlessWindow::set_simple_fullscreen(bool fullscreen) {
  if (alive()) change_fullscreen(&State::simple_fullscreen, fullscreen);
}

void HeadlessWindow::set_focus() {
  if (!alive()) return;
  if (m_state.visible && !m_state.minimized && m_state.focusable &&
      !m_desktop->application_hidden()) {
    m_desktop->focus(m_id);
  }
}

void HeadlessWindow::set_focusable(bool focusable) {
  if (!alive()) return;
  m_state.focusable = focusable;
  if (!focusable) m_desktop->unfocus(m_id);
}

void HeadlessWindow::set_icon(std::optional<platform::RgbaImage> icon) {
  if (alive()) m_state.icon = std::move(icon);
}

void HeadlessWindow::set_skip_taskbar(bool skip) {
  if (alive()) m_state.skip_taskbar = skip;
}

std::expected<void, std::string> HeadlessWindow::set_cursor_grab(bool grab) {
  if (alive()) m_state.cursor_grab = grab;
  return {};
}

void HeadlessWindow::set_cursor_visible(bool visible) {
  if (alive()) m_state.cursor_visible = visible;
}

void HeadlessWindow::set_cursor_icon(platform::CursorIcon icon) {
  if (alive()) m_state.cursor_icon = icon;
}

std::expected<void, std::string> HeadlessWindow::set_cursor_position(const Position& position) {
  if (!alive()) return {};
  // Relative to the content area: the global pointer moves there.
  const auto offset = position.to_physical(m_scale_factor);
  const auto origin = inner_position();
  m_desktop->set_cursor_position(PhysicalPosition<double>{
      static_cast<double>(origin.x) + offset.x, static_cast<double>(origin.y) + offset.y});
  return {};
}

std::expected<void, std::string> HeadlessWindow::set_ignore_cursor_events(bool ignore) {
  if (alive()) m_state.ignore_cursor_events = ignore;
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
  const Theme before = this->theme();
  m_state.theme = theme;
  const Theme after = this->theme();
  if (after != before) raise(window_event::ThemeChanged{after});
}

void HeadlessWindow::set_background_color(std::optional<platform::Rgba> color) {
  if (alive()) m_state.background_color = color;
}

std::expected<void, std::string> HeadlessWindow::start_dragging() {
  if (alive()) ++m_state.drag_starts;
  return {};
}

std::expected<void, std::string> HeadlessWindow::start_resize_dragging(
    platform::ResizeDirection direction) {
  if (alive()) m_state.resize_drag = direction;
  return {};
}

void HeadlessWindow::request_redraw() {
  if (alive()) ++m_state.redraw_requests;
}

void HeadlessWindow::close() {
  if (alive()) mark_closed();
}

}  // namespace arvel::runtime::headless
