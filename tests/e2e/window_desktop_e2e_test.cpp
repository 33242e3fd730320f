// Window commands from the bridge test application's page, under a real window manager (each
// case on a desktop of its own, tests/support/desktop-session): what the window manager then
// says of the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

// Where the frame and the client sit: set_position and center move the frame (the window
// manager's), outer_position and outer_size answer the frame, inner_position the content area
// (the client below the application menu's bar).
TEST_F(WindowDesktopE2E, PositionsAnswerWhereTheFrameAndTheClientSit) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  const unsigned long frame = toplevel_of(xid);
  ASSERT_NE(frame, xid) << "no frame: is a window manager running?";
  auto frame_at = [&](int x, int y) {
    return eventually([&] {
      const auto rect = window_rect(frame);
      return rect && rect->x == x && rect->y == y;
    });
  };
  EXPECT_EQ(page().invoke("set_position", {{"value", {{"Logical", {{"x", 200}, {"y", 150}}}}}}),
            k_ok);
  EXPECT_TRUE(frame_at(200, 150)) << window_rect(frame)->x << "," << window_rect(frame)->y;
  EXPECT_EQ(page().invoke("outer_position"), Json::array({"ok", {{"x", 200}, {"y", 150}}}));
  const auto framed = window_rect(frame);
  EXPECT_EQ(page().invoke("outer_size"),
            Json::array({"ok", {{"width", framed->width}, {"height", framed->height}}}));
  const auto client = window_rect(xid);
  const Json inner = page().invoke("inner_size");
  ASSERT_EQ(inner[0], "ok");
  const int menu_bar = client->height - inner[1]["height"].get<int>();
  EXPECT_GT(menu_bar, 0);
  EXPECT_EQ(page().invoke("inner_position"),
            Json::array({"ok", {{"x", client->x}, {"y", client->y + menu_bar}}}));

  // Centred in the work area: openbox keeps no panel, so the screen.
  EXPECT_EQ(page().invoke("center"), k_ok);
  const auto [screen_width, screen_height] = screen_size();
  EXPECT_TRUE(eventually([&] {
    const auto rect = window_rect(frame);
    return rect && std::abs(2 * rect->x + rect->width - screen_width) <= 2 &&
           std::abs(2 * rect->y + rect->height - screen_height) <= 2;
  })) << window_rect(frame)->x
      << "," << window_rect(frame)->y;
}

// The size limits are the window's WM_NORMAL_HINTS (ICCCM: flags, then min and max at 5 to 8),
// the application menu's bar added to the heights.
TEST_F(WindowDesktopE2E, SizeLimitsAreTheWindowsNormalHints) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  const Json inner = page().invoke("inner_size");
  const int menu_bar = window_rect(xid)->height - inner[1]["height"].get<int>();
  constexpr long k_min = 1L << 4;  // PMinSize
  constexpr long k_max = 1L << 5;  // PMaxSize
  auto logical = [](int width, int height) {
    return Json{{"Logical", {{"width", width}, {"height", height}}}};
  };
  struct Case {
    const char* command;
    Json value;
    long flag;
    int index;  // of the width; the height follows
    int width, height;
  };
  const Case cases[] = {
      {"set_min_size", logical(300, 200), k_min, 5, 300, 200},
      {"set_max_size", logical(1000, 700), k_max, 7, 1000, 700},
      {"set_size_constraints",
       {{"minWidth", {{"Logical", 320}}}, {"minHeight", {{"Physical", 240}}}},
       k_min,
       5,
       320,
       240},
      {"set_size_constraints",
       {{"maxWidth", {{"Physical", 900}}}, {"maxHeight", {{"Logical", 650}}}},
       k_max,
       7,
       900,
       650},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page().invoke(c.command, {{"value", c.value}}), k_ok) << c.command;
    std::optional<std::vector<long>> hints;
    EXPECT_TRUE(eventually([&] {
      hints = cardinal_property(xid, "WM_NORMAL_HINTS");
      return hints && hints->size() > 8u && ((*hints)[0] & c.flag) != 0 &&
             (*hints)[c.index] == c.width && (*hints)[c.index + 1] == c.height + menu_bar;
    })) << c.command
        << " " << c.value;
  }
  // Taken away, the window has no maximum.
  EXPECT_EQ(page().invoke("set_max_size", {{"value", nullptr}}), k_ok);
  EXPECT_TRUE(eventually([&] {
    const auto hints = cardinal_property(xid, "WM_NORMAL_HINTS");
    return hints && !hints->empty() && ((*hints)[0] & k_max) == 0;
  }));
}

// The functions the frame offers, as _MOTIF_WM_HINTS (flags, then the functions: with the ALL
// bit, those listed are the ones taken away) tells any window manager; openbox shows resizing in
// its _NET_WM_ALLOWED_ACTIONS (it leaves the minimise, maximise and close buttons to the user
// whatever the hints say). Then the frame itself.
TEST_F(WindowDesktopE2E, FrameCommandsChangeWhatTheWindowManagerOffers) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  auto motif_allows = [&](long function) {
    const auto hints = cardinal_property(xid, "_MOTIF_WM_HINTS");
    if (!hints || hints->size() < 2 || ((*hints)[0] & 1) == 0) return true;
    const bool all = ((*hints)[1] & 1) != 0;
    return all != (((*hints)[1] & function) != 0);
  };
  auto offers = [&](const char* action) {
    const auto actions = atom_names(xid, "_NET_WM_ALLOWED_ACTIONS");
    return std::ranges::find(actions, action) != actions.end();
  };
  struct Case {
    const char* command;
    const char* getter;
    long function;       // MWM_FUNC_*
    const char* action;  // what openbox then no longer offers, if it follows the hint
  };
  for (const Case& c : {Case{"set_resizable", "is_resizable", 2, "_NET_WM_ACTION_RESIZE"},
                        Case{"set_minimizable", "is_minimizable", 8, nullptr},
                        Case{"set_maximizable", "is_maximizable", 16, nullptr},
                        Case{"set_closable", "is_closable", 32, nullptr}}) {
    EXPECT_TRUE(motif_allows(c.function)) << c.command;
    EXPECT_EQ(page().invoke(c.command, {{"value", false}}), k_ok) << c.command;
    EXPECT_TRUE(eventually([&] { return !motif_allows(c.function); })) << c.command;
    if (c.action) {
      EXPECT_TRUE(eventually([&] { return !offers(c.action); })) << c.command;
    }
    EXPECT_EQ(page().invoke(c.getter), Json::array({"ok", false})) << c.getter;
    EXPECT_EQ(page().invoke(c.command, {{"value", true}}), k_ok) << c.command;
    EXPECT_TRUE(eventually([&] { return motif_allows(c.function); })) << c.command;
    if (c.action) {
      EXPECT_TRUE(eventually([&] { return offers(c.action); })) << c.command;
    }
  }

  // _NET_FRAME_EXTENTS: left, right, top, bottom of the frame the window manager draws.
  auto frame_top = [&] {
    const auto extents = cardinal_property(xid, "_NET_FRAME_EXTENTS");
    return extents && extents->size() == 4 ? (*extents)[2] : -1L;
  };
  EXPECT_TRUE(eventually([&] { return frame_top() > 0; }));
  EXPECT_EQ(page().invoke("set_decorations", {{"value", false}}), k_ok);
  EXPECT_TRUE(eventually([&] { return frame_top() == 0; })) << frame_top();
  EXPECT_EQ(page().invoke("is_decorated"), Json::array({"ok", false}));
  EXPECT_EQ(page().invoke("set_decorations", {{"value", true}}), k_ok);
  EXPECT_TRUE(eventually([&] { return frame_top() > 0; }));
}

// Map state, the input hint, the icon and the pointer, each as the X server holds it.
TEST_F(WindowDesktopE2E, VisibilityFocusabilityIconAndPointerReachTheXServer) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  EXPECT_EQ(page().invoke("hide"), k_ok);
  EXPECT_TRUE(eventually([&] { return !is_viewable(xid); }));
  EXPECT_EQ(page().invoke("is_visible"), Json::array({"ok", false}));
  EXPECT_EQ(page().invoke("show"), k_ok);
  EXPECT_TRUE(eventually([&] { return is_viewable(xid); }));

  // WM_HINTS: flags (InputHint, bit 0), then the input field.
  auto takes_input = [&] {
    const auto hints = cardinal_property(xid, "WM_HINTS");
    return !hints || hints->size() < 2 || ((*hints)[0] & 1) == 0 || (*hints)[1] != 0;
  };
  EXPECT_EQ(page().invoke("set_focusable", {{"value", false}}), k_ok);
  EXPECT_TRUE(eventually([&] { return !takes_input(); }));
  EXPECT_EQ(page().invoke("set_focusable", {{"value", true}}), k_ok);
  EXPECT_TRUE(eventually(takes_input));

  // _NET_WM_ICON: width, height, then ARGB pixels.
  Json red = Json::array();
  for (int i = 0; i < 2 * 3; ++i) red.insert(red.end(), {255, 0, 0, 255});
  EXPECT_EQ(page().invoke("set_icon", {{"value", {{"rgba", red}, {"width", 2}, {"height", 3}}}}),
            k_ok);
  EXPECT_TRUE(eventually([&] {
    const auto icon = cardinal_property(xid, "_NET_WM_ICON");
    return icon && icon->size() >= 8u && (*icon)[0] == 2 && (*icon)[1] == 3 &&
           static_cast<std::uint32_t>((*icon)[2]) == 0xFFFF0000u;
  }));

  // The pointer goes to the content area's origin plus the position.
  EXPECT_EQ(
      page().invoke("set_cursor_position", {{"value", {{"Logical", {{"x", 30}, {"y", 40}}}}}}),
      k_ok);
  const Json inner = page().invoke("inner_position");
  ASSERT_EQ(inner[0], "ok");
  const PointerPosition expected{inner[1]["x"].get<int>() + 30, inner[1]["y"].get<int>() + 40};
  EXPECT_TRUE(eventually([&] { return pointer_position() == expected; }))
      << pointer_position().x << "," << pointer_position().y;
}

// A disabled window and one that ignores the cursor let no click reach the page; back on, the
// same click does.
TEST_F(WindowDesktopE2E, DisabledOrClickThroughWindowsKeepClicksFromThePage) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  // On top of any other window of the program, so that the click lands on this one.
  ASSERT_TRUE(activate_window(xid));
  std::this_thread::sleep_for(300ms);
  run("window.clicks = 0; document.addEventListener('mousedown', () => ++window.clicks, true);"
      "return 0;");
  const Json inner = page().invoke("inner_position");
  ASSERT_EQ(inner[0], "ok");
  auto click_page = [&] {
    const int before = run("return window.clicks;").get<int>();
    move_pointer_to(inner[1]["x"].get<int>() + 100, inner[1]["y"].get<int>() + 100);
    click();
    std::this_thread::sleep_for(300ms);
    return run("return window.clicks;").get<int>() - before;
  };
  ASSERT_EQ(click_page(), 1) << "the page hears no click at all";
  struct Case {
    const char* command;
    bool blocking;
  };
  for (const Case& c : {Case{"set_enabled", false}, Case{"set_ignore_cursor_events", true}}) {
    EXPECT_EQ(page().invoke(c.command, {{"value", c.blocking}}), k_ok) << c.command;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(click_page(), 0) << c.command;
    EXPECT_EQ(page().invoke(c.command, {{"value", !c.blocking}}), k_ok) << c.command;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(click_page(), 1) << c.command;
  }
  EXPECT_EQ(page().invoke("is_enabled"), Json::array({"ok", true}));
}

// The getters answer what the window manager did, also when a user (here a pager's or the
// frame's request) did it; the toggles and unminimize act on that state.
TEST_F(WindowDesktopE2E, GettersFollowTheWindowManagerAndTogglesActOnIt) {
  const unsigned long xid = main_window();
  ASSERT_NE(xid, 0ul);
  auto answers = [&](const char* getter, bool value) {
    return eventually([&] { return page().invoke(getter) == Json::array({"ok", value}); });
  };
  ASSERT_TRUE(
      change_wm_state(xid, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"));
  EXPECT_TRUE(answers("is_maximized", true));
  EXPECT_EQ(page().invoke("toggle_maximize"), k_ok);
  EXPECT_TRUE(eventually([&] { return !state_has(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
  EXPECT_TRUE(answers("is_maximized", false));
  EXPECT_EQ(page().invoke("toggle_maximize"), k_ok);
  EXPECT_TRUE(eventually([&] { return state_has(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
  EXPECT_EQ(page().invoke("toggle_maximize"), k_ok);
  EXPECT_TRUE(eventually([&] { return !state_has(xid, "_NET_WM_STATE_MAXIMIZED_VERT"); }));

  ASSERT_TRUE(change_wm_state(xid, true, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(answers("is_always_on_top", true));
  ASSERT_TRUE(change_wm_state(xid, false, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(answers("is_always_on_top", false));

  ASSERT_TRUE(iconify(xid));
  EXPECT_TRUE(eventually([&] { return is_iconic(xid); }));
  EXPECT_TRUE(answers("is_minimized", true));
  EXPECT_EQ(page().invoke("unminimize"), k_ok);
  EXPECT_TRUE(eventually([&] { return !is_iconic(xid) && is_viewable(xid); }));
  EXPECT_TRUE(answers("is_minimized", false));

  // Focus, as the window manager gives it.
  EXPECT_EQ(page().invoke("create", {{"options", {{"label", "focus-thief"}, {"title", "Thief"}}}}),
            k_ok);
  const auto thief = wait_for_window("Thief", 5s);
  ASSERT_TRUE(thief);
  ASSERT_TRUE(activate_window(thief->id));
  EXPECT_TRUE(answers("is_focused", false));
  ASSERT_TRUE(activate_window(xid));
  EXPECT_TRUE(answers("is_focused", true));
}

}  // namespace
}  // namespace arvel::testing
