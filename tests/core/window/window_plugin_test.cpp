// The window commands through a whole application on the headless shell: the page of the main
// window calls "plugin:window|..." and the shell's windows show the effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/window/window_test_app.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using Json = nlohmann::json;

// The whole application, the access list and the `invoke`/`ok` helpers come from `WindowTestApp`.
class WindowPluginTest : public testing::WindowTestApp {};

TEST_F(WindowPluginTest, ALabelNamesTheWindowAndNoLabelMeansTheCaller) {
  // No label at all falls back to the calling window, which is main.
  EXPECT_EQ(invoke("set_title", R"({"value":"first"})"), "ok:null");
  EXPECT_EQ(main_window().title(), "first");
  // An empty label and a null label behave like an absent one and also reach main.
  EXPECT_EQ(invoke("set_title", R"({"label":"","value":"second"})"), "ok:null");
  EXPECT_EQ(main_window().title(), "second");
  EXPECT_EQ(invoke("set_title", R"({"label":null,"value":"third"})"), "ok:null");
  EXPECT_EQ(main_window().title(), "third");
  EXPECT_EQ(invoke("set_title", R"({"label":"main","value":"fourth"})"), "ok:null");
  EXPECT_EQ(ok("title"), "fourth");

  // An unknown label fails the same way for a getter, a setter, `close` and a cursor query,
  // whatever the arguments.
  for (const char* command : {"inner_size", "set_title", "close", "cursor_position"}) {
    EXPECT_EQ(invoke(command, R"({"label":"nowhere","value":"x"})"), R"(error:"window not found")")
        << command;
  }
  // The failed `set_title` above left the title untouched.
  EXPECT_EQ(main_window().title(), "fourth");
  // A label of the wrong type fails while the arguments are decoded, with a message that names the
  // argument and the command.
  EXPECT_EQ(invoke("title", R"({"label":5})"),
            R"(error:"invalid args `label` for command `title`: invalid type: integer `5`, expected a string")");
  // Commands this platform does not carry out do not exist.
  EXPECT_EQ(invoke("set_overlay_icon", R"({"value":null})"),
            R"(error:"Command set_overlay_icon not found")");
}

TEST_F(WindowPluginTest, GettersAnswerWhatTheWindowIs) {
  auto& window = main_window();
  // The cursor is placed on the loop so that `cursor_position` has a known answer, given back as
  // doubles.
  loop().set_cursor_position(runtime::PhysicalPosition<double>{12.5, 40});
  // The one monitor the headless shell reports. Its work area starts 25 pixels down and is 25
  // pixels shorter than the full 1080 height.
  const Json monitor = {
      {"name", "Headless Display"},
      {"size", {{"width", 1920}, {"height", 1080}}},
      {"position", {{"x", 0}, {"y", 0}}},
      {"workArea", {{"position", {{"x", 0}, {"y", 25}}}, {"size", {{"width", 1920}, {"height", 1055}}}}},
      {"scaleFactor", 1.0}};
  // The positions are read from the window itself rather than written as fixed numbers, so only
  // their round trip through the commands is checked.
  const auto inner = window.inner_position();
  const auto outer = window.outer_position();
  // `outer_size` is 28 taller than `inner_size` (628 against 600), with the same width.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"scale_factor", 1.0},
      {"inner_size", {{"width", 800}, {"height", 600}}},
      {"outer_size", {{"width", 800}, {"height", 628}}},
      {"inner_position", {{"x", inner.x}, {"y", inner.y}}},
      {"outer_position", {{"x", outer.x}, {"y", outer.y}}},
      {"is_fullscreen", false},
      {"is_minimized", false},
      {"is_maximized", false},
      {"is_focused", true},
      {"is_decorated", true},
      {"is_resizable", true},
      {"is_maximizable", true},
      {"is_minimizable", true},
      {"is_closable", true},
      {"is_visible", true},
      {"is_enabled", true},
      {"is_always_on_top", false},
      {"title", "Test"},
      {"theme", "light"},
      {"current_monitor", monitor},
      {"primary_monitor", monitor},
      {"available_monitors", Json::array({monitor})},
      {"cursor_position", {{"x", 12.5}, {"y", 40.0}}},
      {"get_all_windows", Json::array({"main"})},
  };
  for (const auto& [command, expected] : cases) {
    // Each mismatch names its command, so one failing getter does not hide the others.
    EXPECT_EQ(ok(command), expected) << command;
  }
  // A point inside the monitor's bounds gives that monitor; a point left of x = 0 lies on no
  // monitor and gives null.
  EXPECT_EQ(ok("monitor_from_point", R"({"x":100,"y":100})"), monitor);
  EXPECT_EQ(ok("monitor_from_point", R"({"x":-100,"y":100})"), nullptr);
  // A missing `y` is reported by the key's name before any lookup.
  EXPECT_EQ(invoke("monitor_from_point", R"({"x":1})"),
            R"(error:"invalid args `y` for command `monitor_from_point`: command monitor_from_point missing required key y")");
}

TEST_F(WindowPluginTest, SizesAndPositionsReachTheWindowInEitherUnit) {
  auto& window = main_window();
  // At scale 2, logical values are doubled when they reach the window, while physical values pass
  // unchanged.
  window.simulate_scale_factor_change(2.0);
  EXPECT_EQ(invoke("set_size", R"({"value":{"Physical":{"width":640,"height":480}}})"), "ok:null");
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":640,"height":480})"));
  EXPECT_EQ(invoke("set_size", R"({"value":{"Logical":{"width":500,"height":300.25}}})"), "ok:null");
  // Logical 500 × 300.25 at scale 2 is 1000 × 600.5, which the window holds as 1000 × 601.
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":1000,"height":601})"));
  EXPECT_EQ(invoke("set_position", R"({"value":{"Logical":{"x":50,"y":60}}})"), "ok:null");
  // Logical (50, 60) at scale 2 puts the outer position at (100, 120).
  EXPECT_EQ(ok("outer_position"), Json::parse(R"({"x":100,"y":120})"));

  // A value that is not a size fails decoding and nothing is posted.
  EXPECT_EQ(invoke("set_size", R"({"value":{"Physical":{"width":-1,"height":2}}})"),
            R"(error:"invalid args `value` for command `set_size`: invalid value: integer `-1`, expected u32")");
  EXPECT_EQ(invoke("set_size", "{}"),
            R"(error:"invalid args `value` for command `set_size`: command set_size missing required key value")");
  // The unknown label is never looked up: decoding the incomplete size fails first, so the
  // decoding error is the one reported.
  EXPECT_EQ(invoke("set_size", R"({"label":"nowhere","value":{"Logical":{"width":1}}})"),
            R"(error:"invalid args `value` for command `set_size`: missing field `height`")");
  // None of the three failed calls changed the size.
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":1000,"height":601})"));

  // Limits: null removes one; constraints in mixed units meet at the window's scale.
  EXPECT_EQ(invoke("set_min_size", R"({"value":{"Logical":{"width":600,"height":400}}})"), "ok:null");
  // A logical minimum of 600 × 400 is 1200 × 800 at scale 2, so the 1000 × 601 window grows to
  // meet it.
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":1200,"height":800})"));
  // Null removes the minimum, so the 100 × 100 logical request (200 × 200 physical) below is taken
  // as it is.
  EXPECT_EQ(invoke("set_min_size", R"({"value":null})"), "ok:null");
  EXPECT_EQ(invoke("set_size", R"({"value":{"Logical":{"width":100,"height":100}}})"), "ok:null");
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":200,"height":200})"));
  // The minimum width is physical 600 and the minimum height is logical 250, which is 500 physical
  // at scale 2.
  EXPECT_EQ(invoke("set_size_constraints",
                   R"({"value":{"minWidth":{"Physical":600},"minHeight":{"Logical":250}}})"),
            "ok:null");
  EXPECT_EQ(invoke("set_size", R"({"value":{"Logical":{"width":100,"height":100}}})"), "ok:null");
  // The requested 200 × 200 is clamped up to both minimums, giving 600 × 500.
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":600,"height":500})"));
}

TEST_F(WindowPluginTest, SettersChangeTheWindow) {
  using State = runtime::headless::HeadlessWindow::State;
  // One command, its JSON body, and a check on the window's state once the command has answered.
  struct Case {
    std::string command;
    std::string body;
    std::function<bool(const State&)> holds;
  };
  // The cases run in order on the same main window, so some checks rely on earlier ones: top, then
  // bottom, then top again.
  const std::vector<Case> cases = {
      {"set_cursor_icon", R"({"value":"NOTALLOWED"})",
       [](const State& s) { return s.cursor_icon == platform::CursorIcon::NotAllowed; }},
      {"set_cursor_icon", R"({"value":"pointer"})",
       [](const State& s) { return s.cursor_icon == platform::CursorIcon::Default; }},
      {"set_title_bar_style", R"({"value":"Overlay"})",
       [](const State& s) { return s.title_bar_style == platform::TitleBarStyle::Overlay; }},
      {"set_title_bar_style", R"({"value":"hidden"})",
       [](const State& s) { return s.title_bar_style == platform::TitleBarStyle::Visible; }},
      {"set_theme", R"({"value":"DARK"})",
       [](const State& s) { return s.theme == platform::Theme::Dark; }},
      {"set_theme", R"({"value":"sepia"})",
       [](const State& s) { return s.theme == platform::Theme::Light; }},
      {"set_theme", R"({"value":null})", [](const State& s) { return !s.theme; }},
      {"set_resizable", R"({"value":false})",
       [](const State& s) { return !s.flags[platform::WindowFlag::Resizable]; }},
      {"set_decorations", R"({"value":false})",
       [](const State& s) { return !s.flags[platform::WindowFlag::Decorated]; }},
      {"set_always_on_top", R"({"value":true})",
       [](const State& s) { return s.flags[platform::WindowFlag::AlwaysOnTop]; }},
      // Above and below exclude each other, as under a window manager.
      {"set_always_on_bottom", R"({"value":true})",
       [](const State& s) {
         // Setting always-on-bottom also clears the always-on-top flag set by the case before.
         return s.flags[platform::WindowFlag::AlwaysOnBottom] &&
                !s.flags[platform::WindowFlag::AlwaysOnTop];
       }},
      {"set_always_on_top", R"({"value":true})",
       [](const State& s) {
         return s.flags[platform::WindowFlag::AlwaysOnTop] &&
                !s.flags[platform::WindowFlag::AlwaysOnBottom];
       }},
      {"set_skip_taskbar", R"({"value":true})",
       [](const State& s) { return s.flags[platform::WindowFlag::SkipTaskbar]; }},
      {"set_content_protected", R"({"value":true})",
       [](const State& s) { return s.flags[platform::WindowFlag::ContentProtected]; }},
      {"set_background_color", R"({"value":"#102030"})",
       [](const State& s) {
         // "#102030" gives the channels 16, 32 and 48, and with no alpha given the alpha is 255.
         return s.background_color == platform::Rgba{16, 32, 48, 255};
       }},
      {"set_background_color", R"({"value":null})",
       [](const State& s) { return !s.background_color; }},
      {"request_user_attention", R"({"value":{"type":"Critical"}})",
       [](const State& s) { return s.user_attention == platform::UserAttentionType::Critical; }},
      {"request_user_attention", R"({"value":null})",
       [](const State& s) { return !s.user_attention; }},
      {"start_resize_dragging", R"({"value":"NorthWest"})",
       [](const State& s) { return s.resize_drag == platform::ResizeDirection::NorthWest; }},
      {"start_dragging", "{}", [](const State& s) { return s.drag_starts == 1; }},
      {"set_icon", R"({"value":{"rgba":[1,2,3,4],"width":1,"height":1}})",
       [](const State& s) {
         // A 1 × 1 image takes exactly four bytes, one RGBA pixel.
         return s.icon == platform::RgbaImage{{1, 2, 3, 4}, 1, 1};
       }},
      {"set_effects", R"({"value":{"effects":["blur","dark"],"radius":4,"color":"#0a141e80"}})",
       [](const State& s) {
         // The second member stays empty because the body gives no value for it. The radius of 4
         // becomes 4.0, and "#0a141e80" gives the channels 10, 20, 30 with alpha 128.
         return s.effects == platform::WindowEffects{
                                 {platform::WindowEffect::Blur, platform::WindowEffect::Dark},
                                 {},
                                 4.0,
                                 platform::Rgba{10, 20, 30, 128}};
       }},
      {"set_effects", R"({"value":null})", [](const State& s) { return !s.effects; }},
      {"hide", "{}", [](const State& s) { return !s.flags[platform::WindowFlag::Visible]; }},
      {"show", "{}", [](const State& s) { return s.flags[platform::WindowFlag::Visible]; }},
      {"minimize", "{}", [](const State& s) { return s.flags[platform::WindowFlag::Minimized]; }},
      {"unminimize", "{}",
       [](const State& s) { return !s.flags[platform::WindowFlag::Minimized]; }},
  };
  for (const auto& c : cases) {
    // Each command must answer null before its state is checked.
    EXPECT_EQ(invoke(c.command, c.body), "ok:null") << c.command << " " << c.body;
    EXPECT_TRUE(c.holds(main_window().state())) << c.command << " " << c.body;
  }

  // Application-wide state the window commands reach.
  EXPECT_EQ(invoke("set_badge_count", R"({"value":12})"), "ok:null");
  // The badge count lands on the loop's dock rather than on the window.
  EXPECT_EQ(loop().dock().badge_count, 12);
  EXPECT_EQ(invoke("set_progress_bar", R"({"value":{"status":"normal","progress":30}})"), "ok:null");
  EXPECT_EQ(loop().dock().progress_bar,
            (platform::ProgressBarStatus{platform::ProgressBarState::Normal, 30}));

  // Images the window shell cannot take.
  EXPECT_EQ(invoke("set_icon", R"({"value":{"rgba":[1,2,3,4],"width":2,"height":1}})"),
            R"(error:"runtime error: invalid icon: The specified dimensions (2x1) don't match the number of pixels supplied by the `rgba` argument (1). For those dimensions, the expected pixel count is 2.")");
  // A file path is refused; `set_icon` takes only raw RGBA data.
  EXPECT_EQ(invoke("set_icon", R"({"value":"icon.png"})"),
            R"(error:"expected RGBA image data, found a file path")");
}

TEST_F(WindowPluginTest, ToggleMaximizeAndTheDoubleClickVariant) {
  EXPECT_EQ(invoke("toggle_maximize"), "ok:null");
  EXPECT_EQ(ok("is_maximized"), true);
  // While the window is resizable, the double-click variant toggles the same way `toggle_maximize`
  // does.
  EXPECT_EQ(invoke("internal_toggle_maximize"), "ok:null");
  EXPECT_EQ(ok("is_maximized"), false);
  EXPECT_EQ(invoke("internal_toggle_maximize"), "ok:null");
  EXPECT_EQ(ok("is_maximized"), true);
  EXPECT_EQ(invoke("unmaximize"), "ok:null");

  // A window that may not be resized is never maximized by a double click.
  EXPECT_EQ(invoke("set_resizable", R"({"value":false})"), "ok:null");
  // Once resizing is off, the double-click variant changes nothing and the size stays 800 × 600.
  EXPECT_EQ(invoke("internal_toggle_maximize"), "ok:null");
  EXPECT_EQ(ok("is_maximized"), false);
  EXPECT_EQ(ok("inner_size"), Json::parse(R"({"width":800,"height":600})"));
  // `toggle_maximize` itself still maximizes a window that is not resizable.
  EXPECT_EQ(invoke("toggle_maximize"), "ok:null");
  EXPECT_EQ(ok("is_maximized"), true);
}

TEST_F(WindowPluginTest, CreateOpensAWindowThatCommandsThenReachByLabel) {
  // The created window gets a label, a title and a size from the options.
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second","title":"Second","width":300,"height":200}})"),
            "ok:null");
  ASSERT_EQ(loop().windows().size(), 2u);
  // A window made by `create` has no web view, and has no effects unless the options ask for them.
  EXPECT_TRUE(loop().windows()[1]->webviews().empty());
  EXPECT_FALSE(loop().windows()[1]->state().effects);
  EXPECT_EQ(ok("get_all_windows"), Json::parse(R"(["main","second"])"));
  EXPECT_EQ(ok("title", R"({"label":"second"})"), "Second");
  EXPECT_EQ(ok("inner_size", R"({"label":"second"})"), Json::parse(R"({"width":300,"height":200})"));

  // A label already in use is refused.
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second"}})"),
            R"(error:"a window with label `second` already exists")");
  EXPECT_EQ(invoke("create", R"({"options":{"label":"a b"}})"),
            "error:\"runtime error: Window labels must only include alphanumeric characters, `-`, "
            "`/`, `:` and `_`.\"");
  // Only the start of the message is checked, which is enough to show the unknown field is
  // refused.
  EXPECT_TRUE(invoke("create", R"({"options":{"label":"third","sizes":1}})")
                  .starts_with("error:\"invalid args `options` for command `create`: unknown field "
                               "`sizes`, expected one of `label`, `create`, `url`,"));

  // The window effects of the options reach the window.
  EXPECT_EQ(
      invoke("create", R"({"options":{"label":"glass","windowEffects":{"effects":["acrylic"]}}})"),
      "ok:null");
  ASSERT_EQ(loop().windows().size(), 3u);
  ASSERT_TRUE(loop().windows()[2]->state().effects);
  EXPECT_EQ(loop().windows()[2]->state().effects->effects,
            std::vector{platform::WindowEffect::Acrylic});
  // The "glass" window is removed so that the count further on covers only main and second.
  EXPECT_EQ(invoke("destroy", R"({"label":"glass"})"), "ok:null");

  // Destroying needs no consent; the label is free again afterwards.
  EXPECT_EQ(invoke("destroy", R"({"label":"second"})"), "ok:null");
  // The pump lets the destroy take effect before the windows are counted.
  pump();
  EXPECT_EQ(loop().windows().size(), 1u);
  EXPECT_EQ(ok("get_all_windows"), Json::parse(R"(["main"])"));
  EXPECT_EQ(invoke("title", R"({"label":"second"})"), R"(error:"window not found")");
}

// The options are read as the configuration reader reads a window: a key given twice is a
// duplicate, in one form as in two.
TEST_F(WindowPluginTest, CreateRefusesAnOptionGivenTwice) {
  // The prefix shared by every duplicate-field error; each case adds the field's name.
  const std::string duplicate =
      R"(error:"invalid args `options` for command `create`: duplicate field `)";
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second","width":300,"width":400}})"),
            duplicate + "width`\"");
  // "min-width" given twice is reported under the name `minWidth`, so both spellings count as the
  // same key.
  EXPECT_EQ(invoke("create", R"({"options":{"min-width":1,"label":"second","min-width":2}})"),
            duplicate + "minWidth`\"");
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second","label":"third"}})"),
            duplicate + "label`\"");
  // Every duplicate was refused, so no window was added.
  EXPECT_EQ(loop().windows().size(), 1u);
}

TEST_F(WindowPluginTest, CreateMakesAChildOfTheWindowItsParentNames) {
  // A parent label that names no window makes `create` fail, and no window is added.
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second","parent":"nowhere"}})"),
            R"(error:"parent window `nowhere` not found")");
  EXPECT_EQ(loop().windows().size(), 1u);
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second","parent":"main"}})"), "ok:null");
  ASSERT_EQ(loop().windows().size(), 2u);
  // The child keeps a weak reference to its parent, which must still resolve to the main window.
  EXPECT_EQ(loop().windows()[1]->attributes().parent.lock(), loop().windows()[0]);
}

TEST_F(WindowPluginTest, CloseRunsTheCloseRequestFlow) {
  EXPECT_EQ(invoke("create", R"({"options":{"label":"second"}})"), "ok:null");
  // Counts the CloseRequested events that window "second" sees.
  int close_requests = 0;
  const auto second = handle().get_window("second");
  ASSERT_TRUE(second);
  second->dispatcher().on_window_event([&](const runtime::WindowEvent& event) {
    if (std::holds_alternative<runtime::window_events::CloseRequested>(event)) ++close_requests;
  });
  // The pump runs before `close`, with the listener already registered.
  pump();
  EXPECT_EQ(invoke("close", R"({"label":"second"})"), "ok:null");
  pump();
  // `close` raises exactly one close request, and afterwards the window is gone.
  EXPECT_EQ(close_requests, 1);
  EXPECT_EQ(loop().windows().size(), 1u);
}

}  // namespace
}  // namespace arvel
