// The window commands in the real web view. The bridge test application's page resizes its own
// window and opens a second one, and the X server shows both; in the real `mendrix` the page may
// read its window but every command that changes it is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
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

// A session on `binary` whose `invoke` names window commands ("title" for "plugin:window|title").
class Session : public PageSession {
 public:
  using PageSession::PageSession;
  Json invoke(const std::string& command, const Json& args = Json::object()) {
    return PageSession::invoke("plugin:window|" + command, args);
  }
};

// Polls the X server until the window named `name` satisfies `holds`.
template <typename Holds>
std::optional<X11Window> wait_until(const std::string& name, Holds holds,
                                    std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<X11Window> window;
  while (std::chrono::steady_clock::now() < deadline) {
    window = wait_for_window(name, 200ms);
    if (window && holds(*window)) return window;
    std::this_thread::sleep_for(50ms);
  }
  return window;
}

Json ok(const Json& answer) {
  return Json::array({"ok", answer});
}

#ifdef ARVEL_BRIDGE_APP

// Polls the X server until no viewable window is named `name`.
bool wait_gone(const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!wait_for_window(name, 10ms)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class WindowE2E : public PageSuite<Session> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }
};

TEST_F(WindowE2E, SetSizeResizesTheRealWindow) {
  const auto before = wait_for_window("Bridge Test", 5s);
  ASSERT_TRUE(before);
  const Json inner = page().invoke("inner_size");
  ASSERT_EQ(inner[0], "ok") << inner;
  EXPECT_EQ(before->width, inner[1]["width"].get<unsigned>());

  EXPECT_EQ(
      page().invoke("set_size", {{"value", {{"Logical", {{"width", 640}, {"height", 480}}}}}}),
      ok(nullptr));
  EXPECT_EQ(page().invoke("inner_size"), ok({{"width", 640}, {"height", 480}}));
  // The X window is the content and the application menu's bar above it.
  const auto after = wait_until("Bridge Test", [&](const X11Window& w) {
    return w.width == 640 && w.height > 480 && w.height < 480 + 60;
  });
  ASSERT_TRUE(after);
  EXPECT_EQ(after->width, 640u);

  // Physical pixels, scale 1 under Xvfb.
  EXPECT_EQ(page().invoke("scale_factor"), ok(1.0));
  EXPECT_EQ(
      page().invoke("set_size", {{"value", {{"Physical", {{"width", 700}, {"height", 500}}}}}}),
      ok(nullptr));
  EXPECT_EQ(page().invoke("inner_size"), ok({{"width", 700}, {"height", 500}}));
  EXPECT_TRUE(wait_until("Bridge Test", [&](const X11Window& w) { return w.width == 700; }));

  // A size that is not one is refused in the page, with the decoding text.
  EXPECT_EQ(page().invoke("set_size", {{"value", {{"Physical", {{"width", -1}, {"height", 1}}}}}}),
            Json::array({"error",
                         "invalid args `value` for command `set_size`: invalid value: integer "
                         "`-1`, expected u32"}));
}

TEST_F(WindowE2E, TitleAndVisibilityReachTheXServer) {
  EXPECT_EQ(page().invoke("set_title", {{"value", "Retitled"}}), ok(nullptr));
  EXPECT_TRUE(wait_for_window("Retitled", 5s));
  EXPECT_EQ(page().invoke("title"), ok("Retitled"));
  EXPECT_EQ(page().invoke("set_title", {{"value", "Bridge Test"}}), ok(nullptr));
  EXPECT_TRUE(wait_for_window("Bridge Test", 5s));
  EXPECT_EQ(page().invoke("is_visible"), ok(true));
  EXPECT_EQ(page().invoke("title", {{"label", "nowhere"}}),
            Json::array({"error", "window not found"}));
}

TEST_F(WindowE2E, CreateOpensASecondRealWindowThatCommandsReachByLabel) {
  EXPECT_EQ(
      page().invoke(
          "create",
          {{"options",
            {{"label", "second"}, {"title", "Window Two"}, {"width", 320}, {"height", 240}}}}),
      ok(nullptr));
  const auto second = wait_until("Window Two", [](const X11Window& w) { return w.width == 320; });
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width, 320u);
  EXPECT_EQ(page().invoke("get_all_windows"), ok({"main", "second"}));
  EXPECT_EQ(page().invoke("inner_size", {{"label", "second"}}),
            ok({{"width", 320}, {"height", 240}}));

  // The main window's page drives the second window.
  EXPECT_EQ(page().invoke("set_title", {{"label", "second"}, {"value", "Window Two Renamed"}}),
            ok(nullptr));
  EXPECT_TRUE(wait_for_window("Window Two Renamed", 5s));
  EXPECT_EQ(
      page().invoke("set_size", {{"label", "second"},
                                 {"value", {{"Logical", {{"width", 400}, {"height", 300}}}}}}),
      ok(nullptr));
  EXPECT_TRUE(wait_until("Window Two Renamed", [](const X11Window& w) { return w.width == 400; }));

  EXPECT_EQ(page().invoke("create", {{"options", {{"label", "second"}}}}),
            Json::array({"error", "a window with label `second` already exists"}));

  // Destroyed: gone from the screen and from the registry; the main window stays.
  EXPECT_EQ(page().invoke("destroy", {{"label", "second"}}), ok(nullptr));
  EXPECT_TRUE(wait_gone("Window Two Renamed", 5s));
  EXPECT_EQ(page().invoke("get_all_windows"), ok({"main"}));
  EXPECT_TRUE(wait_for_window("Bridge Test", 1s));
}

TEST_F(WindowE2E, AWindowCreatedWithAParentIsTransientForItOnTheXServer) {
  const auto main = wait_for_window("Bridge Test", 5s);
  ASSERT_TRUE(main);
  EXPECT_EQ(page().invoke("create", {{"options",
                                      {{"label", "child"},
                                       {"title", "Child Window"},
                                       {"parent", "main"},
                                       {"width", 300},
                                       {"height", 200}}}}),
            ok(nullptr));
  const auto child = wait_for_window("Child Window", 5s);
  ASSERT_TRUE(child);
  EXPECT_EQ(transient_for(child->id), main->id);

  EXPECT_EQ(page().invoke("create", {{"options", {{"label", "orphan"}, {"parent", "nowhere"}}}}),
            Json::array({"error", "parent window `nowhere` not found"}));
  EXPECT_EQ(page().invoke("destroy", {{"label", "child"}}), ok(nullptr));
  EXPECT_TRUE(wait_gone("Child Window", 5s));
}

// `set_effects` from the page reaches the native window: the compositor's blur hint appears on
// the X window, and goes with the effects.
TEST_F(WindowE2E, SetEffectsFromThePageReachesTheXServer) {
  const char* blur = "_KDE_NET_WM_BLUR_BEHIND_REGION";
  auto has_blur = [&] {
    const auto window = wait_for_window("Bridge Test", 1s);
    return window && cardinal_property(window->id, blur).has_value();
  };
  auto eventually = [](auto holds) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!holds()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };
  ASSERT_FALSE(has_blur());
  EXPECT_EQ(page().invoke("set_effects", {{"value", {{"effects", {"blur"}}, {"radius", 8}}}}),
            ok(nullptr));
  EXPECT_TRUE(eventually(has_blur));
  const auto window = wait_for_window("Bridge Test", 1s);
  ASSERT_TRUE(window);
  EXPECT_EQ(window_depth(window->id), 32);
  EXPECT_EQ(page().invoke("set_effects", {{"value", nullptr}}), ok(nullptr));
  EXPECT_TRUE(eventually([&] { return !has_blur(); }));
  // The page lives on in the window made again for the new visual.
  EXPECT_EQ(page().invoke("title"), ok("Bridge Test"));
}

#endif  // ARVEL_BRIDGE_APP

#ifdef ARVEL_MENDRIX

TEST(MendrixWindowE2E, ReadOnlyQueriesAnswerAndEverySetterIsRefused) {
  Session page(ARVEL_MENDRIX);
  ARVEL_REQUIRE_SESSION(page);

  EXPECT_EQ(page.invoke("title"), ok("Mendrix"));
  EXPECT_EQ(page.invoke("inner_size"), ok({{"width", 1200}, {"height", 800}}));
  EXPECT_EQ(page.invoke("scale_factor"), ok(1.0));
  for (const char* getter : {"is_visible", "is_resizable", "is_decorated", "is_closable"}) {
    EXPECT_EQ(page.invoke(getter), ok(true)) << getter;
  }
  EXPECT_EQ(page.invoke("is_fullscreen"), ok(false));

  const Json refused = page.run(R"(
    const setters = ['set_resizable', 'set_maximizable', 'set_minimizable', 'set_closable',
      'set_decorations', 'set_shadow', 'set_always_on_bottom', 'set_always_on_top',
      'set_visible_on_all_workspaces', 'set_content_protected', 'set_fullscreen',
      'set_simple_fullscreen', 'set_focusable', 'set_enabled', 'set_skip_taskbar',
      'set_cursor_grab', 'set_cursor_visible', 'set_ignore_cursor_events', 'set_title', 'set_size',
      'set_min_size', 'set_max_size', 'set_size_constraints', 'set_position', 'set_cursor_position',
      'set_cursor_icon', 'set_icon', 'set_theme', 'set_background_color', 'set_title_bar_style',
      'set_badge_count', 'set_badge_label', 'set_progress_bar', 'set_effects', 'set_overlay_icon',
      'set_focus'];
    return Promise.all(setters.map((name) =>
      window.__ARVEL_INTERNALS__.invoke('plugin:window|' + name, { value: null })
        .then(() => [name, 'resolved'], (error) => [name, error])));
  )");
  ASSERT_TRUE(refused.is_array());
  ASSERT_EQ(refused.size(), 36u);
  for (const auto& entry : refused) {
    const std::string name = entry[0];
    EXPECT_EQ(entry[1], "Command plugin:window|" + name + " not allowed by ACL");
  }
  // The window kept its title and size.
  EXPECT_EQ(page.invoke("title"), ok("Mendrix"));
  EXPECT_EQ(page.invoke("inner_size"), ok({{"width", 1200}, {"height", 800}}));
}

#endif  // ARVEL_MENDRIX

}  // namespace
}  // namespace arvel::testing
