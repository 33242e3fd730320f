#pragma once

#include <deque>
#include <optional>

#include "runtime/platform/event_loop.h"

namespace arvel::runtime::gtk {

// Events the shell's signal handlers produced, waiting for the loop to hand them to its handler.
// Shared by the loop and every window and web view it made, so that a window outliving its loop
// has somewhere to report to. Main thread only.
class EventQueue {
 public:
  // Dropped once the loop has ended.
  void push(platform::ShellEvent event);
  [[nodiscard]] std::optional<platform::ShellEvent> pop();

  // Asks the loop to end with `code` on its next turn, whatever its handler decided. Used when
  // the shell itself knows the program is done (an automation session closing).
  void request_exit(int code);
  [[nodiscard]] std::optional<int> exit_request() const { return m_exit_request; }

  // The loop has ended: pending and later events are dropped.
  void close();
  [[nodiscard]] bool closed() const { return m_closed; }

 private:
  std::deque<platform::ShellEvent> m_events;
  std::optional<int> m_exit_request;
  bool m_closed = false;
};

}  // namespace arvel::runtime::gtk
