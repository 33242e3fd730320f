#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/platform/types.h"
#include "runtime/shells/headless/headless_event_queue.h"
#include "runtime/shells/headless/headless_options.h"

namespace arvel::runtime::headless {

class HeadlessWindow;

// The simulated window system that the loop, its windows and its web views share: monitors, the
// pointer, the table of open windows, which window has the focus, the appearance and whether the
// application is hidden. Window events go into the loop's queue. Everything but `queue()` is used
// on the loop's thread only, so nothing here is locked.
class HeadlessDesktop {
 public:
  explicit HeadlessDesktop(const HeadlessOptions& options);

  // Ends the process when the caller is not on the thread that created the loop.
  void assert_main_thread() const;

  [[nodiscard]] const std::shared_ptr<HeadlessEventQueue>& queue() const { return m_queue; }
  // Queues a window event for the loop's handler; dropped once the loop has ended.
  void raise(platform::NativeWindowId id, platform::ShellWindowEvent event);
  // Runs `task` on the loop's thread when the loop reaches it in its queue.
  void defer(HeadlessEventQueue::Task task);

  // Monitors and the pointer.
  [[nodiscard]] const std::vector<platform::Monitor>& monitors() const { return m_monitors; }
  [[nodiscard]] std::optional<platform::Monitor> primary_monitor() const;
  // The first monitor whose bounds hold `point`.
  [[nodiscard]] std::optional<std::size_t> monitor_index_at(
      PhysicalPosition<std::int32_t> point) const;
  [[nodiscard]] std::optional<PhysicalPosition<double>> cursor_position() const {
    return m_cursor_position;
  }
  void set_cursor_position(std::optional<PhysicalPosition<double>> position) {
    m_cursor_position = position;
  }

  // Open windows, by native id, in the order they were made.
  platform::NativeWindowId register_window(std::weak_ptr<HeadlessWindow> window);
  void unregister_window(platform::NativeWindowId id);
  [[nodiscard]] std::shared_ptr<HeadlessWindow> window(platform::NativeWindowId id) const;
  [[nodiscard]] std::vector<std::shared_ptr<HeadlessWindow>> windows() const;

  // Focus: one window at a time. Focusing a window takes the focus from the previous one; both
  // changes are raised as focus events.
  [[nodiscard]] std::optional<platform::NativeWindowId> focused_window() const { return m_focused; }
  void focus(platform::NativeWindowId id);
  // Takes the focus from `id` when it has it.
  void unfocus(platform::NativeWindowId id);

  // Appearance: a window's own theme, else the application's, else the system's.
  [[nodiscard]] platform::Theme effective_theme(std::optional<platform::Theme> window_theme) const;
  [[nodiscard]] std::optional<platform::Theme> app_theme() const { return m_app_theme; }
  [[nodiscard]] platform::Theme system_theme() const { return m_system_theme; }
  // Changes the application or system theme and raises a theme change for every window whose
  // effective theme it changes.
  void set_app_theme(std::optional<platform::Theme> theme);
  void set_system_theme(platform::Theme theme);

  // Hiding the application hides every window and takes the focus; showing it brings back the
  // windows that were visible and gives the focus back to the window that had it.
  [[nodiscard]] bool application_hidden() const { return m_app_hidden; }
  void set_application_hidden(bool hidden);

 private:
  void change_theme(const std::function<void()>& change);

  std::thread::id m_main_thread;
  std::shared_ptr<HeadlessEventQueue> m_queue = std::make_shared<HeadlessEventQueue>();
  std::vector<platform::Monitor> m_monitors;
  std::optional<std::size_t> m_primary;
  std::optional<PhysicalPosition<double>> m_cursor_position;
  std::map<platform::NativeWindowId, std::weak_ptr<HeadlessWindow>> m_windows;
  platform::NativeWindowId m_next_window_id = 1;
  std::optional<platform::NativeWindowId> m_focused;
  std::optional<platform::NativeWindowId> m_focused_before_hide;
  std::optional<platform::Theme> m_app_theme;
  platform::Theme m_system_theme;
  bool m_app_hidden = false;
};

}  // namespace arvel::runtime::headless
