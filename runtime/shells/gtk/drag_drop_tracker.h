#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/types.h"

namespace arvel::runtime::gtk {

// Turns the toolkit's drag callbacks over a web view into `DragDropEvent`s. A file drag is known
// only once its "text/uri-list" data arrived (that is the enter event); motion after that is an
// over event. The toolkit reports "leave" before "drop" as well as when the drag really leaves, so
// a leave is only reported once it has settled without a drop following.
class DragDropTracker {
 public:
  using Position = PhysicalPosition<double>;

  // The dragged files' paths arrived.
  [[nodiscard]] std::optional<platform::DragDropEvent> data_received(std::vector<std::string> paths,
                                                                     Position position);
  [[nodiscard]] std::optional<platform::DragDropEvent> motion(Position position);
  [[nodiscard]] std::optional<platform::DragDropEvent> drop(Position position);
  // True when a leave is now pending and `leave_settled` should be called once pending events
  // have been handled.
  [[nodiscard]] bool leave();
  [[nodiscard]] std::optional<platform::DragDropEvent> leave_settled();

 private:
  enum class State { Idle, Entered, LeavePending };
  State m_state = State::Idle;
  std::vector<std::string> m_paths;
};

}  // namespace arvel::runtime::gtk
