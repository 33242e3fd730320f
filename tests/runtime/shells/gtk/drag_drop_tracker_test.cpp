/*
 * Tests the drag-and-drop tracker by replaying scripted sequences of toolkit callbacks and
 * comparing each returned event, rendered as short text, with the expected one. Each case gets a
 * fresh tracker, and every step passes the same position and the single path "/tmp/a". So the
 * cases check only which event, if any, each callback yields.
 */
#include "runtime/shells/gtk/drag_drop_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arvel::runtime::gtk {
namespace {

namespace dd = platform::drag_drop;

// One toolkit callback and the event it must produce ("" for none).
struct Step {
  enum class Kind { Data, Motion, Drop, Leave, LeaveSettled } kind;
  std::string expected;
};

// Renders just what the cases compare: the path count for an enter, the first path for a drop, and
// x truncated to an int. A missing event gives "", which is how a step expecting no event matches.
std::string describe(const std::optional<platform::DragDropEvent>& event) {
  if (!event) return "";
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, dd::Enter>) {
          return "enter " + std::to_string(e.paths.size()) + " @" +
                 std::to_string(int(e.position.x));
        } else if constexpr (std::is_same_v<E, dd::Over>) {
          return "over @" + std::to_string(int(e.position.x));
        } else if constexpr (std::is_same_v<E, dd::Drop>) {
          // An empty path list prints "-" so it cannot be confused with a real path.
          return "drop " + (e.paths.empty() ? std::string("-") : e.paths.front()) + " @" +
                 std::to_string(int(e.position.x));
        } else {
          return "leave";
        }
      },
      *event);
}

TEST(DragDropTrackerTest, TurnsToolkitCallbacksIntoEvents) {
  using K = Step::Kind;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"motion before the data is no event",
       {{K::Motion, ""}, {K::Data, "enter 1 @4"}, {K::Motion, "over @4"}}},
      {"the toolkit's leave just before a drop is not reported",
       {{K::Data, "enter 1 @4"},
        {K::Leave, ""},
        {K::Drop, "drop /tmp/a @4"},
        {K::LeaveSettled, ""}}},
      {"a leave with no drop after it is reported once settled",
       {{K::Data, "enter 1 @4"},
        {K::Leave, ""},
        {K::LeaveSettled, "leave"},
        {K::Motion, ""},
        {K::Drop, ""}}},
      {"data asked for again in one drag is no second enter",
       {{K::Data, "enter 1 @4"}, {K::Data, ""}, {K::Drop, "drop /tmp/a @4"}}},
      {"a drag back in before the leave settled goes on",
       {{K::Data, "enter 1 @4"},
        {K::Leave, ""},
        {K::Motion, "over @4"},
        {K::LeaveSettled, ""},
        {K::Drop, "drop /tmp/a @4"}}},
      {"after a drop the next drag starts afresh",
       {{K::Data, "enter 1 @4"},
        {K::Drop, "drop /tmp/a @4"},
        {K::Motion, ""},
        {K::Data, "enter 1 @4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DragDropTracker tracker;
    // The x of 4 is the "@4" in every expected text; y is never shown.
    const DragDropTracker::Position at{4, 5};
    for (const auto& step : c.steps) {
      std::optional<platform::DragDropEvent> event;
      switch (step.kind) {
        case K::Data:
          event = tracker.data_received({"/tmp/a"}, at);
          break;
        case K::Motion:
          event = tracker.motion(at);
          break;
        case K::Drop:
          event = tracker.drop(at);
          break;
        // The result is discarded: a leave is only reported later through leave_settled, and the
        // cases expect nothing there once a drop or motion has followed it.
        case K::Leave:
          (void)tracker.leave();
          break;
        case K::LeaveSettled:
          event = tracker.leave_settled();
          break;
      }
      EXPECT_EQ(describe(event), step.expected);
    }
  }
}

// Data with an empty path list starts no drag, so later motion yields nothing and leave returns
// false.
TEST(DragDropTrackerTest, DataWithoutFilesIsNoDrag) {
  DragDropTracker tracker;
  EXPECT_FALSE(tracker.data_received({}, {1, 1}).has_value());
  EXPECT_FALSE(tracker.motion({1, 1}).has_value());
  EXPECT_FALSE(tracker.leave());
}

}  // namespace
}  // namespace arvel::runtime::gtk
