/*
 * Holds a first-in first-out list of shell events and a fixed exit code. Closing empties the list
 * and drops later pushes, while `pop` still works and just finds nothing.
 */
#include "runtime/shells/gtk/event_queue.h"

#include <utility>

#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {

void EventQueue::push(platform::ShellEvent event) {
  assert_main_thread("EventQueue::push");
  if (!m_closed) m_events.push_back(std::move(event));
}

std::optional<platform::ShellEvent> EventQueue::pop() {
  if (m_events.empty()) return std::nullopt;
  platform::ShellEvent event = std::move(m_events.front());
  m_events.pop_front();
  return event;
}

void EventQueue::request_exit(int code) {
  // The first requested code wins, and later requests are ignored.
  if (!m_exit_request) m_exit_request = code;
}

void EventQueue::close() {
  m_closed = true;
  m_events.clear();
}

}  // namespace arvel::runtime::gtk
