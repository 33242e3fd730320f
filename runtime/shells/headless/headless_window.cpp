/*
 * Simulates a top-level window whose geometry is held in physical pixels as an outer position and
 * an inner size, together with a scale factor and a set of flags. The shared HeadlessDesktop hands
 * out its id, tracks focus and delivers its events. Each later geometry change goes through place,
 * which raises Moved and Resized only for real changes and then follows the monitor under the
 * window, which may change the scale. clamp applies the min and max limits before a size is
 * stored, and frame_height gives the gap between outer and inner height. Closing marks the
 * attached web views closed, leaves the desktop and raises Destroyed.
 */
#include "runtime/shells/headless/headless_window.h"

#include <algorithm>
#include <utility>

#include "runtime/shells/headless/headless_webview.h"

namespace arvel::runtime::headless {

using platform::Monitor;
using platform::Theme;
using F = platform::WindowFlag;
namespace window_event = platform::window_event;

namespace {

// Used when the attributes give no inner size; at scale 2 it becomes 1600×1200 physical before
// clamping.
constexpr LogicalSize k_default_inner_size{800, 600};

}  // namespace

std::shared_ptr<HeadlessWindow> HeadlessWindow::create(
    std::shared_ptr<HeadlessDesktop> desktop, const platform::WindowAttributes& attributes) {
  desktop->assert_main_thread();
  std::shared_ptr<HeadlessWindow> window(new HeadlessWindow(std::move(desktop), attributes));
  // The window registers itself by shared pointer, so the id can only be assigned after the
  // pointer exists.
  window->m_id = window->m_desktop->register_window(window);
  if (attributes.focused) window->set_focus();
  return window;
}

HeadlessWindow::HeadlessWindow(std::shared_ptr<HeadlessDesktop> desktop,
                               const platform::WindowAttributes& attributes)
    : m_desktop(std::move(desktop)), m_attributes(attributes) {
  auto& s = m_state;
  auto& flags = s.flags;
  s.title = attributes.title;
  flags[F::Resizable] = attributes.resizable;
  flags[F::Maximizable] = attributes.maximizable;
  flags[F::Minimizable] = attributes.minimizable;
  flags[F::Closable] = attributes.closable;
  flags[F::Decorated] = attributes.decorations;
  flags[F::Visible] = attributes.visible;
  // Enabled and CursorVisible have no attribute and always start true.
  flags[F::Enabled] = true;
  flags[F::Focusable] = attributes.focusable;
  flags[F::AlwaysOnTop] = attributes.always_on_top;
  flags[F::AlwaysOnBottom] = attributes.always_on_bottom;
  flags[F::VisibleOnAllWorkspaces] = attributes.visible_on_all_workspaces;
  flags[F::ContentProtected] = attributes.content_protected;
  flags[F::SkipTaskbar] = attributes.skip_taskbar;
  flags[F::Shadow] = attributes.shadow;
  flags[F::CursorVisible] = true;
  s.transparent = attributes.transparent;
  s.theme = attributes.theme;
  s.title_bar_style = attributes.title_bar_style;
  if (attributes.traffic_light_position) {
    s.traffic_light_position = Position{*attributes.traffic_light_position};
  }
  s.background_color = attributes.background_color;
  s.effects = attributes.effects;
  s.icon = attributes.icon;

  const auto& c = attributes.constraints;
  // A given limit keeps the constraints' physical flag, so all four share one unit; a missing one
  // stays empty and never clamps.
  auto limit = [&](std::optional<double> v) -> std::optional<Limit> {
    if (!v) return std::nullopt;
    return Limit{*v, c.physical};
  };
  m_limits = {limit(c.min_width), limit(c.min_height), limit(c.max_width), limit(c.max_height)};

  // A logical position is read at the primary monitor's scale to find the monitor it lands on,
  // then at that monitor's scale. Without a position the window opens at the primary monitor's
  // work-area origin.
  const auto primary = m_desktop->primary_monitor();
  // With no primary monitor the scale is 1, and an unset position keeps its default.
  m_scale_factor = primary ? primary->scale_factor : 1.0;
  if (attributes.position) {
    m_outer_position = attributes.position->to_physical(m_scale_factor);
  } else if (primary) {
    m_outer_position = primary->work_area.position;
  }
  m_monitor = m_desktop->monitor_index_at(m_outer_position);
  if (m_monitor) m_scale_factor = m_desktop->monitors()[*m_monitor].scale_factor;
  // Example: logical (100, 100) first reads as physical (100, 100) at a primary scale of 1; if
  // that point lies on a monitor at scale 2, the final position is (200, 200).
  if (attributes.position) m_outer_position = attributes.position->to_physical(m_scale_factor);

  const LogicalSize logical = attributes.inner_size
                                  ? attributes.inner_size->to_logical(m_scale_factor)
                                  : k_default_inner_size;
  // Limits are applied at the final scale.
  m_inner_size = clamp(to_physical(logical, m_scale_factor));

  // Maximized and fullscreen at creation: the window appears with that geometry, no events.
  if (const auto monitor = current_monitor()) {
    if (attributes.maximized) {
      m_before_maximize = Placement{m_outer_position, m_inner_size};
      m_state.flags[F::Maximized] = true;
      const auto& area = monitor->work_area;
      m_outer_position = area.position;
      // The inner height is the work area's height less the title bar; min keeps a frame taller
      // than the area from wrapping the unsigned subtraction.
      m_inner_size =
          clamp({area.size.width, area.size.height - std::min(area.size.height, frame_height())});
    }
    // With both flags set, the maximized placement becomes the one fullscreen later restores.
    if (attributes.fullscreen) {
      m_before_fullscreen = Placement{m_outer_position, m_inner_size};
      m_state.flags[F::Fullscreen] = true;
      m_outer_position = monitor->position;
      m_inner_size = monitor->size;
    }
  } else {
    // With no monitor at all, the flags are set but the geometry stays as computed.
    m_state.flags[F::Maximized] = attributes.maximized;
    m_state.flags[F::Fullscreen] = attributes.fullscreen;
  }
}

HeadlessWindow::~HeadlessWindow() {
  // Destroying an open window runs the same close steps, so its web views and the desktop still
  // learn of it.
  if (!m_closed) mark_closed();
}

// --- Getters ---------------------------------------------------------------------------------

double HeadlessWindow::scale_factor() const {
  m_desktop->assert_main_thread();
  return m_scale_factor;
}

PhysicalPosition<std::int32_t> HeadlessWindow::inner_position() const {
  m_desktop->assert_main_thread();
  // The inner origin sits frame_height below the outer one, and both share the same x.
  return {m_outer_position.x, m_outer_position.y + static_cast<std::int32_t>(frame_height())};
}

PhysicalPosition<std::int32_t> HeadlessWindow::outer_position() const {
  m_desktop->assert_main_thread();
  return m_outer_position;
}

PhysicalSize<std::uint32_t> HeadlessWindow::inner_size() const {
  m_desktop->assert_main_thread();
  return m_inner_size;
}

PhysicalSize<std::uint32_t> HeadlessWindow::outer_size() const {
  m_desktop->assert_main_thread();
  return {m_inner_size.width, m_inner_size.height + frame_height()};
}

bool HeadlessWindow::flag(platform::WindowFlag flag) const {
  m_desktop->assert_main_thread();
  // While the application is hidden the window reads as invisible, but its own Visible flag is
  // kept as it was.
  if (flag == F::Visible) return m_state.flags[F::Visible] && !m_desktop->application_hidden();
  return m_state.flags[flag];
}

bool HeadlessWindow::is_fullscreen() const {
  // SimpleFullscreen counts as fullscreen for the frame height, resizing and moving.
  return m_state.flags[F::Fullscreen] || m_state.flags[F::SimpleFullscreen];
}

bool HeadlessWindow::is_focused() const {
  m_desktop->assert_main_thread();
  // A closed window is never reported as focused, whatever id the desktop holds.
  return !m_closed && m_desktop->focused_window() == m_id;
}

std::string HeadlessWindow::title() const {
  m_desktop->assert_main_thread();
  return m_state.title;
}

std::optional<Monitor> HeadlessWindow::current_monitor() const {
  m_desktop->assert_main_thread();
  // The index points into the desktop's current monitor list; a window on no monitor falls back to
  // the primary.
  if (m_monitor) return m_desktop->monitors()[*m_monitor];
  return m_desktop->primary_monitor();
}

Theme HeadlessWindow::theme() const {
  m_desktop->assert_main_thread();
  return m_desktop->effective_theme(m_state.theme);
}

void HeadlessWindow::set_menu(platform::MenuNodePtr menu) {
  m_desktop->assert_main_thread();
  m_menu = std::move(menu);
}

platform::MenuNodePtr HeadlessWindow::menu() const {
  m_desktop->assert_main_thread();
  return m_menu;
}

std::uint64_t HeadlessWindow::raw_handle() const {
  m_desktop->assert_main_thread();
  // A closed window reports 0 as its handle.
  return m_closed ? 0 : m_id;
}

// --- Test entry points -----------------------------------------------------------------------

std::vector<std::shared_ptr<HeadlessWebview>> HeadlessWindow::webviews() const {
  m_desktop->assert_main_thread();
  std::vector<std::shared_ptr<HeadlessWebview>> result;
  // Expired entries are skipped here but stay in the list until the next attach or detach.
  for (const auto& weak : m_webviews) {
    if (auto webview = weak.lock()) result.push_back(std::move(webview));
  }
  return result;
}

void HeadlessWindow::simulate_resize(PhysicalSize<std::uint32_t> size) {
  // A user resize or move ends maximization and drops the placement to restore; a fullscreen
  // window ignores both, and a window that is not resizable ignores resizing.
  if (!alive() || !m_state.flags[F::Resizable] || is_fullscreen()) return;
  m_state.flags[F::Maximized] = false;
  m_before_maximize.reset();
  place(m_outer_position, clamp(size));
}

void HeadlessWindow::simulate_move(PhysicalPosition<std::int32_t> position) {
  if (!alive() || is_fullscreen()) return;
  m_state.flags[F::Maximized] = false;
  m_before_maximize.reset();
  place(position, m_inner_size);
}

void HeadlessWindow::simulate_focus() {
  set_focus();
}

void HeadlessWindow::simulate_blur() {
  if (alive()) m_desktop->unfocus(m_id);
}

void HeadlessWindow::simulate_close_request() {
  // This only raises the request; nothing here closes the window.
  if (alive() && m_state.flags[F::Closable]) raise(window_event::CloseRequested{});
}

void HeadlessWindow::simulate_scale_factor_change(double scale_factor) {
  if (alive() && validate_scale_factor(scale_factor)) change_scale_factor(scale_factor);
}

void HeadlessWindow::attach_webview(const std::shared_ptr<HeadlessWebview>& webview) {
  m_desktop->assert_main_thread();
  // Dead entries are pruned on each attach, so the list does not grow with destroyed views.
  std::erase_if(m_webviews, [](const auto& weak) { return weak.expired(); });
  m_webviews.push_back(webview);
}

void HeadlessWindow::detach_webview(const HeadlessWebview* webview) {
  m_desktop->assert_main_thread();
  // When a web view's destructor calls this, its entry has already expired and !locked removes it;
  // the address test covers a living view that is reparented.
  std::erase_if(m_webviews, [&](const auto& weak) {
    auto locked = weak.lock();
    return !locked || locked.get() == webview;
  });
}

// --- Internals -------------------------------------------------------------------------------

void HeadlessWindow::raise(platform::ShellWindowEvent event) {
  // Events of a closed window are dropped; mark_closed raises Destroyed through the desktop
  // directly.
  if (!m_closed) m_desktop->raise(m_id, std::move(event));
}

std::uint32_t HeadlessWindow::frame_height() const {
  // Undecorated, fullscreen and overlay-style windows have no title bar; otherwise
  // k_title_bar_height is scaled and rounded, so the bar grows with the scale factor.
  if (!m_state.flags[F::Decorated] || is_fullscreen() ||
      m_state.title_bar_style == platform::TitleBarStyle::Overlay) {
    return 0;
  }
  return round_to<std::uint32_t>(k_title_bar_height * m_scale_factor);
}

PhysicalSize<std::uint32_t> HeadlessWindow::clamp(PhysicalSize<std::uint32_t> size) const {
  // Limits are compared in physical pixels at the current scale; a maximum wins over a minimum.
  auto physical = [&](LimitSide side) -> std::optional<double> {
    const auto& limit = m_limits[side];
    if (!limit) return std::nullopt;
    // Example: a logical min width of 400 at scale 1.5 is 600 physical, while a physical limit of
    // 600 stays 600 at any scale.
    return limit->physical ? limit->value : limit->value * m_scale_factor;
  };
  double width = size.width;
  double height = size.height;
  if (auto v = physical(MinWidth)) width = std::max(width, *v);
  if (auto v = physical(MinHeight)) height = std::max(height, *v);
  // Maxima are applied after minima, so a min width of 800 with a max of 600 ends at 600.
  if (auto v = physical(MaxWidth)) width = std::min(width, *v);
  if (auto v = physical(MaxHeight)) height = std::min(height, *v);
  return {round_to<std::uint32_t>(width), round_to<std::uint32_t>(height)};
}

void HeadlessWindow::place(PhysicalPosition<std::int32_t> outer_position,
                           PhysicalSize<std::uint32_t> inner_size) {
  // Compared before assigning, so only real changes raise events.
  const bool moved = outer_position != m_outer_position;
  const bool resized = inner_size != m_inner_size;
  m_outer_position = outer_position;
  m_inner_size = inner_size;
  if (moved) raise(window_event::Moved{outer_position});
  if (resized) raise(window_event::Resized{inner_size});
  // The monitor is followed after Moved and Resized, so any scale change it causes is reported
  // after them.
  if (moved) follow_monitor();
}

void HeadlessWindow::follow_monitor() {
  const auto monitor = m_desktop->monitor_index_at(m_outer_position);
  if (monitor == m_monitor) return;
  m_monitor = monitor;
  if (const auto now = current_monitor()) change_scale_factor(now->scale_factor);
}

void HeadlessWindow::change_scale_factor(double scale_factor) {
  // The comparison is exact; an unchanged factor raises nothing.
  if (scale_factor == m_scale_factor) return;
  // The logical size is kept: the physical size follows the new factor.
  const auto logical = to_logical(m_inner_size, m_scale_factor);
  m_scale_factor = scale_factor;
  const auto inner = to_physical(logical, scale_factor);
  // Raised even when the inner size comes out the same; Resized follows only if it differs.
  raise(window_event::ScaleFactorChanged{scale_factor, inner});
  if (inner != m_inner_size) {
    m_inner_size = inner;
    raise(window_event::Resized{inner});
  }
}

// Keeps the outer height and moves the frame change into the inner height: a title bar that
// appears shrinks the inner area, one that goes grows it. min stops the subtraction from wrapping.
void HeadlessWindow::change_frame(const std::function<void()>& change) {
  const std::uint32_t outer_height = m_inner_size.height + frame_height();
  change();
  const std::uint32_t frame = std::min(outer_height, frame_height());
  const PhysicalSize<std::uint32_t> inner{m_inner_size.width, outer_height - frame};
  if (inner != m_inner_size) {
    m_inner_size = inner;
    raise(window_event::Resized{inner});
  }
}

void HeadlessWindow::change_fullscreen(platform::WindowFlag mode, bool on) {
  // Fullscreen and SimpleFullscreen both feed is_fullscreen; switching one while the other is on
  // changes only the flag and moves nothing.
  if (m_state.flags[mode] == on) return;
  const bool was_fullscreen = is_fullscreen();
  m_state.flags[mode] = on;
  const bool now_fullscreen = is_fullscreen();
  if (now_fullscreen == was_fullscreen) return;
  if (now_fullscreen) {
    const auto monitor = current_monitor();
    // With no monitor the flag is set but the geometry stays.
    if (!monitor) return;
    m_before_fullscreen = Placement{m_outer_position, m_inner_size};
    place(monitor->position, monitor->size);
  } else if (auto before = std::exchange(m_before_fullscreen, std::nullopt)) {
    place(before->outer_position, before->inner_size);
  }
}

void HeadlessWindow::set_limits(const std::optional<Size>& size, LimitSide width,
                                LimitSide height) {
  // An empty size clears both sides; physical limits are stored as they are, while logical ones
  // are scaled at each clamp and so track later scale changes.
  if (!size) {
    m_limits[width].reset();
    m_limits[height].reset();
  } else if (const auto* p = std::get_if<PhysicalSize<std::uint32_t>>(&size->value)) {
    m_limits[width] = Limit{static_cast<double>(p->width), true};
    m_limits[height] = Limit{static_cast<double>(p->height), true};
  } else {
    const auto& l = std::get<LogicalSize>(size->value);
    m_limits[width] = Limit{l.width, false};
    m_limits[height] = Limit{l.height, false};
  }
}

void HeadlessWindow::apply_limits() {
  // A fullscreen window keeps its monitor-sized area whatever the limits.
  if (is_fullscreen()) return;
  place(m_outer_position, clamp(m_inner_size));
}

void HeadlessWindow::mark_closed() {
  // The focus goes first, then the window leaves the desktop and reports itself destroyed.
  m_desktop->unfocus(m_id);
  // Each attached web view is marked closed, so its page entry points stop calling handlers.
  for (const auto& webview : webviews()) webview->mark_window_closed();
  m_desktop->unregister_window(m_id);
  m_desktop->raise(m_id, window_event::Destroyed{});
  m_closed = true;
  // Cleared so that flag(Visible) reads false after closing.
  m_state.flags[F::Visible] = false;
}

}  // namespace arvel::runtime::headless
