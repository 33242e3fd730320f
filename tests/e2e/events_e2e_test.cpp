// The event bus in the real web view: the bridge test application's page listens through the
// event plugin and hears what another call emits, what the window does when it is resized, and
// the close request it takes over from the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/x11_windows.h"

// After the other headers: Xlib defines macros that clash with their names.
#include <X11/Xlib.h>

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr const char* k_title = "Bridge Test";

// Resizes the top-level window `id` the way a window manager would, without one.
bool resize_window(unsigned long id, unsigned width, unsigned height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XResizeWindow(display, id, width, height);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Page helpers: `listenFor(event, target)` adds a page listener whose events are collected in
// `window.__heard[event]` and resolves with its id; `waitHeard(event, count)` resolves with the
// collected events once there are `count` of them (or after five seconds).
constexpr const char* k_helpers = R"(
  window.__heard = window.__heard || {};
  window.listenFor = (event, target) => {
    window.__heard[event] = window.__heard[event] || [];
    const handler = window.__ARVEL_INTERNALS__.transformCallback((e) => window.__heard[event].push(e));
    return window.__ARVEL_INTERNALS__.invoke('plugin:event|listen', { event, target, handler });
  };
  window.waitHeard = (event, count) => new Promise((resolve) => {
    const start = Date.now();
    const check = () => {
      const heard = window.__heard[event] || [];
      if (heard.length >= count || Date.now() - start > 5000) resolve(heard);
      else setTimeout(check, 50);
    };
    check();
  });
)";

class EventsE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }
  void SetUp() override {
    PageSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    run(k_helpers);
  }
};

TEST_F(EventsE2E, APageHearsWhatAnotherCallEmits) {
  const Json id = run(R"(return window.listenFor('e2e-ping', { kind: 'Any' });)");
  ASSERT_TRUE(id.is_number_unsigned()) << id;
  // A listener as the window "second": it hears an emission addressed to that label.
  const Json other =
      run(R"(return window.listenFor('e2e-ping-to', { kind: 'Window', label: 'second' });)");
  ASSERT_TRUE(other.is_number_unsigned()) << other;

  EXPECT_EQ(run(R"(return window.__ARVEL_INTERNALS__.invoke('plugin:event|emit',
                     { event: 'e2e-ping', payload: { text: 'héllo', list: [1, 2] } });)"),
            nullptr);
  const Json heard = run("return window.waitHeard('e2e-ping', 1);");
  ASSERT_EQ(heard.size(), 1u) << heard;
  EXPECT_EQ(heard[0]["event"], "e2e-ping");
  EXPECT_EQ(heard[0]["payload"], Json::parse(R"({"text":"héllo","list":[1,2]})"));
  EXPECT_EQ(heard[0]["id"], id);

  // emit_to reaches the listener it addresses, with no payload as null.
  EXPECT_EQ(run(R"(return window.__ARVEL_INTERNALS__.invoke('plugin:event|emit_to',
                     { target: { kind: 'AnyLabel', label: 'second' }, event: 'e2e-ping-to' });)"),
            nullptr);
  const Json heard_to = run("return window.waitHeard('e2e-ping-to', 1);");
  ASSERT_EQ(heard_to.size(), 1u) << heard_to;
  EXPECT_EQ(heard_to[0]["payload"], nullptr);
  EXPECT_EQ(heard_to[0]["id"], other);

  // A refused name is reported to the page with the argument text.
  EXPECT_EQ(run(R"(return window.__ARVEL_INTERNALS__.invoke('plugin:event|emit', { event: 'a b' })
                     .then(() => 'resolved', (error) => error);)"),
            "invalid args `event` for command `emit`: Event name must include only alphanumeric "
            "characters, `-`, `/`, `:` and `_`.");
}

TEST_F(EventsE2E, APageHearsTheResizeOfItsWindow) {
  auto window = wait_for_window(k_title, 10s);
  ASSERT_TRUE(window);
  // The content area is what the configuration asked for (800 x 600); anything above it, such as
  // a menu bar, belongs to the frame.
  const unsigned frame_height = window->height - 600;
  ASSERT_TRUE(
      run(R"(return window.listenFor('arvel://resize', { kind: 'Window', label: 'main' });)")
          .is_number_unsigned());
  ASSERT_TRUE(resize_window(window->id, 700, 500 + frame_height));
  const Json heard = run(R"(
    return new Promise((resolve) => {
      const start = Date.now();
      const check = () => {
        const heard = window.__heard['arvel://resize'];
        const last = heard[heard.length - 1];
        if ((last && last.payload.width === 700 && last.payload.height === 500) ||
            Date.now() - start > 5000) resolve(heard);
        else setTimeout(check, 50);
      };
      check();
    });
  )");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back()["payload"], Json::parse(R"({"width":700,"height":500})")) << heard;

  // The same through the window command: the page hears the new physical size.
  const Json after_command = run(R"(
    return window.__ARVEL_INTERNALS__.invoke('plugin:window|set_size',
        { value: { Logical: { width: 640, height: 480 } } })
      .then(() => new Promise((resolve) => {
        const start = Date.now();
        const check = () => {
          const heard = window.__heard['arvel://resize'];
          const last = heard[heard.length - 1];
          if ((last.payload.width === 640 && last.payload.height === 480) ||
              Date.now() - start > 5000) resolve(last.payload);
          else setTimeout(check, 50);
        };
        check();
      }));
  )");
  EXPECT_EQ(after_command, Json::parse(R"({"width":640,"height":480})"));
}

TEST_F(EventsE2E, APageListeningForTheCloseRequestKeepsItsWindowOpen) {
  const Json id = run(R"(return window.listenFor('arvel://close-requested',
                                                 { kind: 'Window', label: 'main' });)");
  ASSERT_TRUE(id.is_number_unsigned()) << id;
  auto window = wait_for_window(k_title, 10s);
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(window->id));

  const Json heard = run("return window.waitHeard('arvel://close-requested', 1);");
  ASSERT_EQ(heard.size(), 1u) << heard;
  EXPECT_EQ(heard[0]["payload"], nullptr);
  EXPECT_EQ(heard[0]["id"], id);
  // The window is still there and its page still answers.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(wait_for_window(k_title, 1s));
  EXPECT_EQ(run("return document.title;"), k_title);

  // The page lets go of the decision: unlisten and drop its own callback.
  EXPECT_EQ(run(R"(
    return window.__ARVEL_INTERNALS__.invoke('plugin:event|unlisten',
        { event: 'arvel://close-requested', eventId: )" +
                id.dump() + R"( })
      .then(() => window.__ARVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener(
        'arvel://close-requested', )" +
                id.dump() + R"());
  )"),
            nullptr);

  // Then it closes the window itself; the page may be gone before the driver hears back.
  s_page->run_detached("window.__ARVEL_INTERNALS__.invoke('plugin:window|destroy'); return null;");
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    gone = !wait_for_window(k_title, 100ms);
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone) << "the window stayed after destroy";
  s_page->abandon();  // the program has ended with its last window
}

}  // namespace
}  // namespace arvel::testing
