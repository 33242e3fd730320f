// Window commands from the bridge test application's page, under a real window manager (each
// case on a desktop of its own, tests/support/desktop-session): what the window manager then
// says of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/x11_input.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class WindowDesktopSession : public PageSession {
 public:
  using PageSession::PageSession;
  Json invoke(const std::string& command, const Json& args = Json::object()) {
    return PageSession::invoke("plugin:window|" + command, args);
  }
};

class WindowDesktopE2E : public PageSuite<WindowDesktopSession> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }

  // The main window's X id, once it is shown.
  static unsigned long main_window() {
    const auto window = wait_for_window("Bridge Test", 5s);
    return window ? window->id : 0;
  }

  template <typename Holds>
  static bool eventually(Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!holds()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  static bool state_has(unsigned long window, const std::string& atom) {
    const auto state = net_wm_state(window);
    return std::ranges::find(state, atom) != state.end();
  }
};

const Json k_ok = Json::array({"ok", nullptr});

TEST_F(WindowDesktopE2E, StateCommandsReachTheWindowManager) {
  ASSERT_TRUE(window_manager_running());
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);

  struct Case {
    const char* command;
    const char* atom;
  };
  for (const Case& c : {Case{"set_always_on_top", "_NET_WM_STATE_ABOVE"},
                        Case{"set_always_on_bottom", "_NET_WM_STATE_BELOW"},
                        Case{"set_skip_taskbar", "_NET_WM_STATE_SKIP_TASKBAR"}}) {
    EXPECT_EQ(page().invoke(c.command, {{"value", true}}), k_ok) << c.command;
    EXPECT_TRUE(eventually([&] { return state_has(xid, c.atom); })) << c.command;
    EXPECT_EQ(page().invoke(c.command, {{"value", false}}), k_ok) << c.command;
    EXPECT_TRUE(eventually([&] { return !state_has(xid, c.atom); })) << c.command;
  }
  EXPECT_EQ(page().invoke("is_always_on_top"), Json::array({"ok", false}));

  EXPECT_EQ(page().invoke("set_visible_on_all_workspaces", {{"value", true}}), k_ok);
  EXPECT_TRUE(eventually([&] {
    const auto desktop = cardinal_property(xid, "_NET_WM_DESKTOP");
    return desktop && !desktop->empty() && static_cast<std::uint32_t>((*desktop)[0]) == 0xFFFFFFFFu;
  }));

  EXPECT_EQ(page().invoke("maximize"), k_ok);
  EXPECT_TRUE(eventually([&] { return state_has(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
  EXPECT_EQ(page().invoke("is_maximized"), Json::array({"ok", true}));
  EXPECT_EQ(page().invoke("unmaximize"), k_ok);
  EXPECT_TRUE(eventually([&] { return !state_has(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
}

// The page confines the pointer to its window, and lets it go.
TEST_F(WindowDesktopE2E, CursorGrabFromThePageHoldsThePointerInTheWindow) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  const auto rect = window_rect(xid);
  ASSERT_TRUE(rect.has_value());
  move_pointer_to(rect->x + 50, rect->y + 50);
  EXPECT_EQ(page().invoke("set_cursor_grab", {{"value", true}}), k_ok);
  EXPECT_TRUE(eventually([&] {
    move_pointer_by(-500, 0);
    return pointer_position().x == rect->x;
  })) << "pointer at "
      << pointer_position().x << ", window from " << rect->x;
  EXPECT_EQ(page().invoke("set_cursor_grab", {{"value", false}}), k_ok);
  EXPECT_TRUE(eventually([&] {
    move_pointer_by(-5, 0);
    return pointer_position().x < rect->x;
  }));
}

// Attention from the page: the window manager marks the window while another has the focus.
TEST_F(WindowDesktopE2E, AttentionFromThePageReachesTheWindowManager) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  EXPECT_EQ(page().invoke("create", {{"options", {{"label", "second"}, {"title", "Second"}}}}),
            k_ok);
  ASSERT_TRUE(wait_for_window("Second", 5s));
  EXPECT_EQ(page().invoke("set_focus", {{"label", "second"}}), k_ok);
  EXPECT_EQ(page().invoke("request_user_attention", {{"value", {{"type", "Informational"}}}}),
            k_ok);
  EXPECT_TRUE(eventually([&] { return state_has(xid, "_NET_WM_STATE_DEMANDS_ATTENTION"); }));
  EXPECT_EQ(page().invoke("request_user_attention", {{"value", nullptr}}), k_ok);
  EXPECT_TRUE(eventually([&] { return !state_has(xid, "_NET_WM_STATE_DEMANDS_ATTENTION"); }));
}

}  // namespace
}  // namespace arvel::testing
