/*
 * Holds the simulated window-system state for the headless shell and turns changes to it into
 * window events on the shared queue. Windows register for a fresh id and are held weakly, so a
 * destroyed window drops out of every lookup. Focus, theme and hide changes compare the state
 * before and after, and raise events only for what actually changed, in the order the changes
 * happen.
 */
#include "runtime/shells/headless/headless_desktop.h"

#include <utility>

#include "runtime/shells/headless/headless_window.h"
#include "utils/fatal.h"

namespace arvel::runtime::headless {

using platform::NativeWindowId;
using platform::Theme;

HeadlessDesktop::HeadlessDesktop(const HeadlessOptions& options)
    : m_main_thread(std::this_thread::get_id()),
      m_monitors(options.monitors),
      m_primary(options.primary_monitor),
      m_cursor_position(options.cursor_position),
      m_system_theme(options.system_theme) {
  // An index past the end is dropped here, so primary_monitor can index the vector without a
  // bounds check.
  if (m_primary && *m_primary >= m_monitors.size()) m_primary.reset();
}

// Compares against the thread that constructed the desktop, which is the loop's thread.
void HeadlessDesktop::assert_main_thread() const {
  if (std::this_thread::get_id() != m_main_thread) {
    fatal("the headless shell was used off the thread that created its event loop");
  }
}

void HeadlessDesktop::raise(NativeWindowId id, platform::ShellWindowEvent event) {
  m_queue->push(platform::ShellEvent{platform::shell_event::WindowEvent{id, std::move(event)}});
}

void HeadlessDesktop::defer(HeadlessEventQueue::Task task) {
  m_queue->push(std::move(task));
}

std::optional<platform::Monitor> HeadlessDesktop::primary_monitor() const {
  if (!m_primary) return std::nullopt;
  return m_monitors[*m_primary];
}

std::optional<std::size_t> HeadlessDesktop::monitor_index_at(
    PhysicalPosition<std::int32_t> point) const {
  for (std::size_t i = 0; i < m_monitors.size(); ++i) {
    const auto& m = m_monitors[i];
    // The differences are taken in 64 bits so a far-off point cannot overflow. Bounds are
    // half-open: on a 1920 x 1080 monitor at (0, 0), (1919, 1079) is inside and (1920, 0) is not.
    const std::int64_t x = point.x - std::int64_t{m.position.x};
    const std::int64_t y = point.y - std::int64_t{m.position.y};
    if (x >= 0 && y >= 0 && x < std::int64_t{m.size.width} && y < std::int64_t{m.size.height}) {
      return i;
    }
  }
  return std::nullopt;
}

NativeWindowId HeadlessDesktop::register_window(std::weak_ptr<HeadlessWindow> window) {
  // Ids start at 1 and each registration takes the next one, so iterating the map visits windows
  // in creation order.
  const NativeWindowId id = m_next_window_id++;
  m_windows.emplace(id, std::move(window));
  return id;
}

void HeadlessDesktop::unregister_window(NativeWindowId id) {
  m_windows.erase(id);
  // Forgetting the id here keeps a closed window from being refocused when the application is
  // shown again.
  if (m_focused_before_hide == id) m_focused_before_hide.reset();
}

std::shared_ptr<HeadlessWindow> HeadlessDesktop::window(NativeWindowId id) const {
  auto it = m_windows.find(id);
  return it == m_windows.end() ? nullptr : it->second.lock();
}

std::vector<std::shared_ptr<HeadlessWindow>> HeadlessDesktop::windows() const {
  std::vector<std::shared_ptr<HeadlessWindow>> result;
  for (const auto& [id, weak] : m_windows) {
    if (auto window = weak.lock()) result.push_back(std::move(window));
  }
  return result;
}

void HeadlessDesktop::focus(NativeWindowId id) {
  // Refocusing the focused window raises nothing. Otherwise the old window's loss of focus is
  // queued before the new window's gain.
  if (m_focused == id) return;
  if (m_focused) raise(*m_focused, platform::window_event::Focused{false});
  m_focused = id;
  raise(id, platform::window_event::Focused{true});
}

void HeadlessDesktop::unfocus(NativeWindowId id) {
  if (m_focused != id) return;
  m_focused.reset();
  raise(id, platform::window_event::Focused{false});
}

Theme HeadlessDesktop::effective_theme(std::optional<Theme> window_theme) const {
  if (window_theme) return *window_theme;
  if (m_app_theme) return *m_app_theme;
  return m_system_theme;
}

void HeadlessDesktop::set_app_theme(std::optional<Theme> theme) {
  change_theme([&] { m_app_theme = theme; });
}

void HeadlessDesktop::set_system_theme(Theme theme) {
  change_theme([&] { m_system_theme = theme; });
}

// Takes a snapshot of each open window's theme, applies the change synchronously, then compares.
// Only windows whose reported theme differs raise ThemeChanged.
void HeadlessDesktop::change_theme(const std::function<void()>& change) {
  const auto open = windows();
  std::vector<Theme> before;
  before.reserve(open.size());
  for (const auto& window : open) before.push_back(window->theme());
  change();
  for (std::size_t i = 0; i < open.size(); ++i) {
    const Theme after = open[i]->theme();
    if (after != before[i]) raise(open[i]->id(), platform::window_event::ThemeChanged{after});
  }
}

void HeadlessDesktop::set_application_hidden(bool hidden) {
  if (hidden == m_app_hidden) return;
  m_app_hidden = hidden;
  if (hidden) {
    // The focused window is remembered before unfocus clears m_focused.
    m_focused_before_hide = m_focused;
    if (m_focused) unfocus(*m_focused);
    return;
  }
  // The remembered window is cleared in every case. It gets the focus back only if it still exists
  // and is visible.
  auto previous = std::exchange(m_focused_before_hide, std::nullopt);
  if (!previous) return;
  if (auto window = this->window(*previous); window && window->flag(platform::WindowFlag::Visible))
    focus(*previous);
}

}  // namespace arvel::runtime::headless
