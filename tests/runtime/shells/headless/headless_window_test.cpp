/*
 * Exercises the headless shell's window geometry, size limits, monitor placement, focus and
 * closing by driving a HeadlessWindow and comparing the event strings the recorder pumps from the
 * shell. Each test gets a new shell with two monitors from the fixture. `open` creates a window,
 * looks up the shell's own HeadlessWindow by id and drains the creation events, so later drains
 * show only what the test caused. `set_*` calls act as application requests and `simulate_*` calls
 * as user or system actions. In these tests every drained list ends with "cleared".
 */
#include "runtime/shells/headless/headless_window.h"

#include <gtest/gtest.h>

#include "runtime/shells/headless/headless_shell.h"
#include "tests/runtime/shells/headless/event_recorder.h"

namespace arvel::runtime::headless {

using platform::WindowFlag;
namespace {

using platform::Monitor;
using testing::Recorder;
using Strings = std::vector<std::string>;

// A 1440 x 900 primary display at scale 1 with a 25-pixel menu bar, and a 2880 x 1800 display
// at scale 2 to its right.
HeadlessOptions two_monitors() {
  // The work area starts below the 25-pixel bar, so its height is 900 - 25 = 875; the second
  // display starts at x 1440, where the first one ends.
  Monitor primary{"Primary", {1440, 900}, {0, 0}, {{0, 25}, {1440, 875}}, 1.0};
  Monitor retina{"Retina", {2880, 1800}, {1440, 0}, {{1440, 0}, {2880, 1800}}, 2.0};
  HeadlessOptions options;
  options.monitors = {primary, retina};
  return options;
}

platform::WindowSizeConstraints limits(std::optional<double> min_width,
                                       std::optional<double> min_height,
                                       std::optional<double> max_width,
                                       std::optional<double> max_height, bool physical = false) {
  platform::WindowSizeConstraints constraints;
  constraints.min_width = min_width;
  constraints.min_height = min_height;
  constraints.max_width = max_width;
  constraints.max_height = max_height;
  constraints.physical = physical;
  return constraints;
}

// A loop with one window at logical (100, 100), 800 x 600, whose creation events are drained.
class HeadlessWindowTest : public ::testing::Test {
 protected:
  // Each test builds its own shell from the options, so no window or event carries over between
  // tests.
  explicit HeadlessWindowTest(HeadlessOptions options = two_monitors())
      : loop(HeadlessShell::create(std::move(options))) {}

  std::shared_ptr<HeadlessWindow> open(platform::WindowAttributes attributes = {}) {
    // A position is filled in only when the caller gave none; logical (100, 100) on the scale-1
    // primary display is physical (100, 100).
    if (!attributes.position) attributes.position = Position{LogicalPosition{100, 100}};
    auto window = loop->create_window(attributes);
    EXPECT_TRUE(window);
    // The test works with the shell's HeadlessWindow found by id, because the `simulate_*` methods
    // are on that type.
    auto headless = loop->window((*window)->id());
    // Creation events are drained here so they never appear in a test's expected lists.
    drain();
    return headless;
  }
  Strings drain() { return recorder.pump(*loop); }

  // Owns the shell; the windows and their pending events live in it.
  std::unique_ptr<HeadlessShell> loop;
  Recorder recorder;
};

TEST_F(HeadlessWindowTest, GeometryHasAFrameAndChangesRaiseResizedAndMoved) {
  auto window = open();
  EXPECT_EQ(window->inner_size(), (PhysicalSize<std::uint32_t>{800, 600}));
  // Outer height 628 = 600 + 28, and the inner position is 28 lower than the outer one with no
  // horizontal offset, so the frame here is a 28-pixel strip above the content only.
  EXPECT_EQ(window->outer_size(), (PhysicalSize<std::uint32_t>{800, 628}));
  EXPECT_EQ(window->outer_position(), (PhysicalPosition<std::int32_t>{100, 100}));
  EXPECT_EQ(window->inner_position(), (PhysicalPosition<std::int32_t>{100, 128}));

  window->set_inner_size(Size{LogicalSize{1000, 700}});
  // Logical 1000 x 700 at scale 1 is already physical 1000 x 700, so this call changes nothing and
  // raises no event.
  window->set_inner_size(Size{PhysicalSize<std::uint32_t>{1000, 700}});  // unchanged: no event
  window->set_outer_position(Position{PhysicalPosition<std::int32_t>{10, 40}});
  // The moved event reports the outer position, as set, not the inner one.
  EXPECT_EQ(drain(), (Strings{"#1 resized 1000x700", "#1 moved 10,40", "cleared"}));

  // Without decorations the frame goes and the content takes its place.
  (void)window->set_flag(WindowFlag::Decorated, false);
  // The outer size is kept and the content grows into the frame's 28 pixels: 700 + 28 = 728.
  EXPECT_EQ(window->inner_size(), (PhysicalSize<std::uint32_t>{1000, 728}));
  EXPECT_EQ(window->outer_size(), window->inner_size());
}

TEST_F(HeadlessWindowTest, SizeLimitsClampEverySizeInTheirOwnUnit) {
  // On the scale-2 display a logical limit counts twice in physical pixels.
  platform::WindowAttributes on_retina;
  // Physical x 1600 lies on the second display (1440 to 4320), so the default logical 800 x 600
  // becomes physical 1600 x 1200.
  on_retina.position = Position{PhysicalPosition<std::int32_t>{1600, 100}};
  auto window = open(on_retina);
  ASSERT_EQ(window->scale_factor(), 2.0);
  EXPECT_EQ(window->inner_size(), (PhysicalSize<std::uint32_t>{1600, 1200}));

  struct Case {
    const char* name;
    platform::WindowSizeConstraints constraints;
    Size requested;
    PhysicalSize<std::uint32_t> expected;
  };
  // At scale 2: a logical minimum of 400 x 300 is 800 x 600; a physical maximum of 500 x 400 is
  // used as is; a minimum width of 1000 logical gives 2000 while the unlimited height keeps 10
  // logical = 20; 300 x 200 within the limits gives 600 x 400.
  const Case cases[] = {
      {"logical minimum",
       limits(400, 300, {}, {}),
       Size{PhysicalSize<std::uint32_t>{100, 100}},
       {800, 600}},
      {"physical maximum",
       limits({}, {}, 500, 400, true),
       Size{LogicalSize{1000, 1000}},
       {500, 400}},
      {"one side only", limits(1000, {}, {}, {}), Size{LogicalSize{10, 10}}, {2000, 20}},
      {"within the limits", limits(10, {}, 2000, {}), Size{LogicalSize{300, 200}}, {600, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->set_size_constraints(c.constraints);
    window->set_inner_size(c.requested);
    EXPECT_EQ(window->inner_size(), c.expected);
    // The user cannot drag past the limits either.
    window->simulate_resize(c.requested.to_physical(2.0));
    EXPECT_EQ(window->inner_size(), c.expected);
  }

  // A new minimum above the current size resizes the window at once.
  window->set_size_constraints({});
  window->set_inner_size(Size{LogicalSize{300, 200}});
  drain();
  // A minimum of 500 x 400 logical is 1000 x 800 physical, above the current 600 x 400, so a
  // resize event is raised without any further size request.
  window->set_min_inner_size(Size{LogicalSize{500, 400}});
  EXPECT_EQ(drain(), (Strings{"#1 resized 1000x800", "cleared"}));
  // Removing the minimum does not shrink the window; the next request shows that smaller sizes are
  // allowed again.
  window->set_min_inner_size(std::nullopt);
  window->set_inner_size(Size{LogicalSize{300, 200}});
  EXPECT_EQ(window->inner_size(), (PhysicalSize<std::uint32_t>{600, 400}));
}

TEST_F(HeadlessWindowTest, CenterMaximizeAndFullscreenUseTheMonitor) {
  auto window = open();
  // The outer frame (800 x 628) centred in the work area at (0, 25) sized 1440 x 875.
  window->center();
  // x = (1440 - 800) / 2 = 320; y = 25 + (875 - 628) / 2 = 25 + 123.5, which gives 148, so the
  // half pixel is dropped.
  EXPECT_EQ(window->outer_position(), (PhysicalPosition<std::int32_t>{320, 148}));
  drain();

  (void)window->set_flag(WindowFlag::Maximized, true);
  EXPECT_TRUE(window->flag(WindowFlag::Maximized));
  EXPECT_EQ(window->outer_position(), (PhysicalPosition<std::int32_t>{0, 25}));
  EXPECT_EQ(window->outer_size(), (PhysicalSize<std::uint32_t>{1440, 875}));
  // The outer frame fills the work area, so the content is 875 - 28 = 847 high; the move is
  // reported before the resize.
  EXPECT_EQ(drain(), (Strings{"#1 moved 0,25", "#1 resized 1440x847", "cleared"}));
  (void)window->set_flag(WindowFlag::Maximized, false);
  // Leaving the maximized state returns to the centred position and the earlier content size,
  // again move before resize.
  EXPECT_EQ(drain(), (Strings{"#1 moved 320,148", "#1 resized 800x600", "cleared"}));

  (void)window->set_flag(WindowFlag::Fullscreen, true);
  // Fullscreen covers the whole display, menu bar included, and drops the frame.
  EXPECT_EQ(window->outer_position(), (PhysicalPosition<std::int32_t>{0, 0}));
  EXPECT_EQ(window->inner_size(), (PhysicalSize<std::uint32_t>{1440, 900}));
  EXPECT_EQ(window->outer_size(), window->inner_size());
  (void)window->set_flag(WindowFlag::Fullscreen, false);
  // Leaving fullscreen restores both the position and the content size held before it.
  EXPECT_EQ(window->outer_position(), (PhysicalPosition<std::int32_t>{320, 148}));
  EXPECT_EQ(window->inner_size(), (PhysicalSize<std::uint32_t>{800, 600}));
}

TEST_F(HeadlessWindowTest, MovingToAnotherMonitorChangesTheScaleAndKeepsTheLogicalSize) {
  auto window = open();
  // Physical x 1500 is on the second display; the scale event carries the new physical content
  // size, 800 x 600 logical times 2, before the resize event.
  window->simulate_move({1500, 100});
  EXPECT_EQ(window->scale_factor(), 2.0);
  EXPECT_EQ(window->current_monitor()->name, "Retina");
  EXPECT_EQ(drain(), (Strings{"#1 moved 1500,100", "#1 scale 2 1600x1200", "#1 resized 1600x1200",
                              "cleared"}));

  // The logical size 800 x 600 is kept across the change: at 1.5 it becomes 1200 x 900.
  window->simulate_scale_factor_change(1.5);
  EXPECT_EQ(drain(), (Strings{"#1 scale 1.5 1200x900", "#1 resized 1200x900", "cleared"}));
  // Off every monitor the primary monitor's scale applies.
  window->simulate_move({-5000, -5000});
  EXPECT_EQ(window->scale_factor(), 1.0);
  EXPECT_EQ(window->current_monitor()->name, "Primary");
}

TEST_F(HeadlessWindowTest, OneWindowHasTheFocusAtATime) {
  auto first = open();
  // A new window takes the focus unless its attributes say otherwise.
  EXPECT_TRUE(first->is_focused());
  auto second = open();
  // Opening the second window moves the focus away from the first.
  EXPECT_FALSE(first->is_focused());
  EXPECT_TRUE(second->is_focused());

  first->set_focus();
  // The window losing the focus reports before the one gaining it.
  EXPECT_EQ(drain(), (Strings{"#2 blurred", "#1 focused", "cleared"}));
  // A hidden window neither keeps nor takes the focus; showing it brings it to the front.
  (void)first->set_flag(WindowFlag::Visible, false);
  (void)second->set_flag(WindowFlag::Visible, false);
  second->set_focus();
  // Hiding the focused first window blurs it, and the request on the hidden second window raises
  // nothing.
  EXPECT_EQ(drain(), (Strings{"#1 blurred", "cleared"}));
  (void)second->set_flag(WindowFlag::Visible, true);
  second->simulate_blur();
  // Showing the second window gives it the focus, and the simulated blur then takes it away again.
  EXPECT_EQ(drain(), (Strings{"#2 focused", "#2 blurred", "cleared"}));
}

TEST_F(HeadlessWindowTest, CloseRequestAsksAndCloseDestroys) {
  auto window = open();
  // A close request only raises an event; the window stays open until `close` is called.
  window->simulate_close_request();
  EXPECT_EQ(drain(), (Strings{"#1 close requested", "cleared"}));
  EXPECT_FALSE(window->is_closed());
  (void)window->set_flag(WindowFlag::Closable, false);
  // With Closable off the request is dropped and raises no event.
  window->simulate_close_request();  // no close button to click
  EXPECT_EQ(drain(), (Strings{"cleared"}));

  const auto id = window->id();
  window->close();
  // The window still had the focus from `open`, so closing blurs it before destroying it, and the
  // shell forgets it.
  EXPECT_EQ(drain(), (Strings{"#1 blurred", "#1 destroyed", "cleared"}));
  EXPECT_EQ(loop->window(id), nullptr);
  EXPECT_TRUE(loop->windows().empty());
  // A closed window raises nothing more and answers without failing.
  window->set_inner_size(Size{LogicalSize{10, 10}});
  window->set_focus();
  window->simulate_close_request();
  window->close();
  EXPECT_FALSE(window->flag(WindowFlag::Visible));
  EXPECT_FALSE(window->is_focused());
  EXPECT_EQ(window->raw_handle(), 0u);
  EXPECT_EQ(drain(), (Strings{"cleared"}));
}

TEST_F(HeadlessWindowTest, ReleasingAnOpenWindowDestroysIt) {
  platform::WindowAttributes unfocused;
  // An unfocused window raises no blurred event when it goes, so the list below holds only its
  // destruction.
  unfocused.focused = false;
  auto window = open(unfocused);
  // Dropping the last shared reference destroys the window; its destroyed event is still queued in
  // the shell for the next drain.
  window.reset();  // the last reference: the loop keeps none
  EXPECT_TRUE(loop->windows().empty());
  EXPECT_EQ(drain(), (Strings{"#1 destroyed", "cleared"}));
}

}  // namespace
}  // namespace arvel::runtime::headless
