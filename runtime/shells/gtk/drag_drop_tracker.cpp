/*
 * Keeps a three-state drag machine and the dragged paths, turning each toolkit callback into at
 * most one event. A drag starts when its paths arrive, and motion keeps it entered. A leave only
 * marks it pending, so a drop arriving before `leave_settled` sets Idle, and the settled check
 * then reports nothing.
 */
#include "runtime/shells/gtk/drag_drop_tracker.h"

#include <utility>

namespace arvel::runtime::gtk {

std::optional<platform::DragDropEvent> DragDropTracker::data_received(
    std::vector<std::string> paths, Position position) {
  // A repeat during a drag also cancels a pending leave by going back to Entered, and reports
  // nothing new.
  if (m_state != State::Idle) {
    // The web view asks for the data again during one drag; the drag is already known.
    m_state = State::Entered;
    m_paths = std::move(paths);
    return std::nullopt;
  }
  if (paths.empty()) return std::nullopt;  // not a drag of files
  m_state = State::Entered;
  // A copy is kept because `paths` itself is moved into the enter event.
  m_paths = paths;
  return platform::drag_drop::Enter{std::move(paths), position};
}

std::optional<platform::DragDropEvent> DragDropTracker::motion(Position position) {
  if (m_state == State::Idle) return std::nullopt;
  m_state = State::Entered;
  return platform::drag_drop::Over{position};
}

std::optional<platform::DragDropEvent> DragDropTracker::drop(Position position) {
  if (m_state == State::Idle) return std::nullopt;
  m_state = State::Idle;
  return platform::drag_drop::Drop{std::exchange(m_paths, {}), position};
}

bool DragDropTracker::leave() {
  if (m_state != State::Entered) return false;
  m_state = State::LeavePending;
  return true;
}

std::optional<platform::DragDropEvent> DragDropTracker::leave_settled() {
  if (m_state != State::LeavePending) return std::nullopt;
  m_state = State::Idle;
  m_paths.clear();
  return platform::drag_drop::Leave{};
}

}  // namespace arvel::runtime::gtk
