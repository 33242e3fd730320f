// Tray icons through a whole application on the headless shell: the "tray" commands as pages call
// them, the status items the shell shows, pointer events on the handler channel, and the tray the
// configuration asks for at start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <string>

#include "core/manager/app_manager.h"
#include "core/manager/tray_manager.h"
#include "core/tray/tray_icon.h"
#include "tests/core/app_fixture.h"

namespace arvel {
namespace {

using Json = nlohmann::json;
using ::testing::HasSubstr;
namespace platform = runtime::platform;

// A blank 4 by 4 RGBA image, four bytes per pixel, borrowed as the configured tray icon.
constexpr std::array<std::uint8_t, 4 * 4 * 4> k_pixels{};

// A pointer event of `kind` with the left button, as the status area reports it.
platform::StatusItemEvent pointer_event(
    platform::StatusItemEvent::Kind kind,
    platform::StatusItemEvent::ButtonState state = platform::StatusItemEvent::ButtonState::Up) {
  // Only kind and button state are set; position, rect and button keep their defaults unless a
  // caller sets them, as the right-click case does.
  platform::StatusItemEvent event;
  event.kind = kind;
  event.button_state = state;
  return event;
}

class TrayPluginTest : public testing::AppFixture {
 protected:
  // Builds the app with a second window, "second", so tests can call from two web views. Every
  // tray command, plus menu and image creation and resource closing, is granted everywhere. With a
  // configured tray, the config asks for a template icon with a tooltip, and the context supplies
  // the pixels. After pump, both native web views must exist.
  void start(bool with_configured_tray = false) {
    Context context = testing::test_context();
    config::WindowConfig second;
    second.label = "second";
    context.config.app.windows.push_back(second);
    if (with_configured_tray) {
      config::TrayIconConfig tray;
      tray.icon_path = "icons/icon.png";
      tray.icon_as_template = true;
      tray.tooltip = "Test tray";
      context.config.app.tray_icon = tray;
      context.tray_icon = Image::borrowed(k_pixels, 4, 4);
    }
    acl::ResolvedAccessList access;
    testing::grant_everywhere(
        access, {"plugin:tray|new", "plugin:tray|get_by_id", "plugin:tray|remove_by_id",
                 "plugin:tray|set_icon", "plugin:tray|set_menu", "plugin:tray|set_tooltip",
                 "plugin:tray|set_title", "plugin:tray|set_visible", "plugin:tray|set_temp_dir_path",
                 "plugin:tray|set_icon_as_template", "plugin:tray|set_show_menu_on_left_click",
                 "plugin:menu|new", "plugin:resources|close", "plugin:image|new"});
    context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
    build(std::move(context));
    pump();
    ASSERT_TRUE(native_webview(0));
    ASSERT_TRUE(native_webview(1));
  }

  // [rid, tray id] of a new tray with `options`, its events on channel 7.
  Json new_tray(const Json& options = Json::object(),
                const std::shared_ptr<runtime::headless::HeadlessWebview>& from = nullptr) {
    // The handler names channel 7; the tray's pointer events are later delivered to the page as
    // runCallback(7, ...).
    const Json body = {{"options", options}, {"handler", "__CHANNEL__:7"}};
    // Calls come from the main web view unless another is given; the reply is the [rid, id] array.
    return ok_from(from ? from : native_webview(0), "plugin:tray|new", body.dump());
  }
};

TEST_F(TrayPluginTest, IdsComeFromTheCounterOrTheCaller) {
  start();
  // Without an id, each tray gets a numeric id from a counter and its own rid. The three status
  // items counted at the end are the two unnamed trays and mine.
  const Json first = new_tray();
  const Json second = new_tray();
  ASSERT_TRUE(first.is_array() && second.is_array());
  EXPECT_NE(first[1], second[1]);
  EXPECT_NE(first[0], second[0]);
  for (const Json& tray : {first, second}) {
    const std::string id = tray[1];
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  }
  const Json mine = new_tray({{"id", "mine"}, {"tooltip", "Mine"}, {"title", "M"}});
  EXPECT_EQ(mine[1], "mine");
  // get_by_id returns the rid of a known tray, and null rather than an error for an unknown id.
  EXPECT_EQ(invoke_main("plugin:tray|get_by_id", R"({"id":"mine"})"), "ok:" + mine[0].dump());
  EXPECT_EQ(invoke_main("plugin:tray|get_by_id", R"({"id":"nobody"})"), "ok:null");
  auto item = loop().status_item("mine");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->attributes().tooltip, "Mine");
  EXPECT_EQ(item->attributes().title, "M");
  EXPECT_EQ(loop().status_items().size(), 3u);
}

TEST_F(TrayPluginTest, RemoveByIdTakesTheIconAway) {
  start();
  const Json tray = new_tray({{"id", "gone"}});
  // The shell drops the icon only after a pump. A second removal then fails with the same message
  // as an id that never existed.
  EXPECT_EQ(invoke_main("plugin:tray|remove_by_id", R"({"id":"gone"})"), "ok:null");
  pump();
  EXPECT_FALSE(loop().status_item("gone"));
  EXPECT_EQ(invoke_main("plugin:tray|get_by_id", R"({"id":"gone"})"), "ok:null");
  EXPECT_EQ(invoke_main("plugin:tray|remove_by_id", R"({"id":"gone"})"),
            R"(error:"Can't find a tray associated with this id: gone")");
  EXPECT_EQ(invoke_main("plugin:tray|remove_by_id", R"({"id":"never"})"),
            R"(error:"Can't find a tray associated with this id: never")");
}

TEST_F(TrayPluginTest, SettersReachTheStatusItemAndRefuseOtherResources) {
  start();
  const Json tray = new_tray({{"id", "t"}});
  // The rid's JSON text is spliced into each request body.
  const std::string rid = tray[0].dump();
  const std::pair<std::string, std::string> calls[] = {
      {"set_tooltip", R"({"rid":)" + rid + R"(,"tooltip":"tip"})"},
      {"set_title", R"({"rid":)" + rid + R"(,"title":"Title"})"},
      {"set_visible", R"({"rid":)" + rid + R"(,"visible":false})"},
      {"set_temp_dir_path", R"({"rid":)" + rid + R"(,"path":"/tmp/icons"})"},
      {"set_icon_as_template", R"({"rid":)" + rid + R"(,"asTemplate":true})"},
      {"set_show_menu_on_left_click", R"({"rid":)" + rid + R"(,"onLeft":false})"},
      {"set_icon", R"({"rid":)" + rid + R"(,"icon":{"rgba":[1,2,3,4],"width":1,"height":1}})"},
  };
  // Each setter replies null, and its value shows on the status item afterwards.
  for (const auto& [command, body] : calls) {
    EXPECT_EQ(invoke_main("plugin:tray|" + command, body), "ok:null") << command;
  }
  const auto& shown = loop().status_item("t")->attributes();
  EXPECT_EQ(shown.tooltip, "tip");
  EXPECT_EQ(shown.title, "Title");
  EXPECT_FALSE(shown.visible);
  EXPECT_EQ(shown.temp_dir_path, "/tmp/icons");
  EXPECT_TRUE(shown.icon_as_template);
  EXPECT_FALSE(shown.menu_on_left_click);
  EXPECT_EQ(shown.icon, (platform::RgbaImage{{1, 2, 3, 4}, 1, 1}));
  // An icon whose bytes do not fill its size is refused by the icon conversion.
  EXPECT_THAT(invoke_main("plugin:tray|set_icon",
                          R"({"rid":)" + rid + R"(,"icon":{"rgba":[1,2,3],"width":1,"height":1}})"),
              ::testing::StartsWith("error:"));
  // A null icon clears the shown icon.
  EXPECT_EQ(invoke_main("plugin:tray|set_icon", R"({"rid":)" + rid + R"(,"icon":null})"), "ok:null");
  EXPECT_FALSE(loop().status_item("t")->attributes().icon);

  // A menu's id is not a tray's.
  const Json menu = ok_from(native_webview(0), "plugin:menu|new", R"({"kind":"Menu"})");
  const std::string menu_rid = menu[0].dump();
  EXPECT_EQ(invoke_main("plugin:tray|set_visible", R"({"rid":)" + menu_rid + R"(,"visible":true})"),
            "error:\"The resource id " + menu_rid + " is invalid.\"");
}

TEST_F(TrayPluginTest, MenusComeFromTheCallersTableAndMustBeMenus) {
  start();
  const Json menu = ok_from(native_webview(0), "plugin:menu|new", R"({"kind":"Menu"})");
  const Json item = ok_from(native_webview(0), "plugin:menu|new",
                            R"({"kind":"MenuItem","options":{"text":"x"}})");
  // Both flags given: the newer name wins.
  const Json tray = new_tray({{"id", "m"}, {"menu", {menu[0], "Menu"}},
                              {"menuOnLeftClick", false}, {"showMenuOnLeftClick", true}});
  auto status_item = loop().status_item("m");
  ASSERT_TRUE(status_item);
  ASSERT_TRUE(status_item->attributes().menu);
  EXPECT_TRUE(status_item->attributes().menu_on_left_click);
  status_item->raise(pointer_event(platform::StatusItemEvent::Kind::Click,
                                   platform::StatusItemEvent::ButtonState::Down));
  EXPECT_EQ(status_item->menu_shown(), 1);

  // A menu reference tagged MenuItem is refused.
  EXPECT_EQ(invoke_main("plugin:tray|new",
                        Json{{"options", {{"menu", {item[0], "MenuItem"}}}}, {"handler", "__CHANNEL__:7"}}.dump()),
            R"(error:"unexpected menu item kind")");
  // Another web view's menu is not in the caller's table.
  EXPECT_EQ(invoke_from(native_webview(1), "plugin:tray|set_menu",
                        Json{{"rid", tray[0]}, {"menu", {menu[0], "Menu"}}}.dump()),
            "error:\"The resource id " + menu[0].dump() + " is invalid.\"");
  // A null menu detaches the menu from the tray.
  EXPECT_EQ(invoke_main("plugin:tray|set_menu", Json{{"rid", tray[0]}, {"menu", nullptr}}.dump()),
            "ok:null");
  EXPECT_FALSE(loop().status_item("m")->attributes().menu);
}

TEST_F(TrayPluginTest, PointerEventsReachTheHandlerChannel) {
  start();
  new_tray({{"id", "clicky"}});
  // Clears the scripts evaluated so far, so that only those from the two events below are counted.
  native_webview(0)->take_evaluated_scripts();
  platform::StatusItemEvent right_click = pointer_event(platform::StatusItemEvent::Kind::Click);
  right_click.position = {12.5, 3};
  right_click.rect = {{10, 0}, {24, 24}};
  right_click.button = platform::StatusItemEvent::Button::Right;
  loop().status_item("clicky")->raise(right_click);
  loop().status_item("clicky")->raise(pointer_event(platform::StatusItemEvent::Kind::Enter));
  // The pump lets the event deliveries run before the scripts are read.
  pump();
  const auto scripts = native_webview(0)->take_evaluated_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_THAT(scripts[0], HasSubstr("runCallback(7, { message: "));
  // The click payload has position as floats, the rect in physical units, and the button and its
  // state; the Enter event has no button fields.
  EXPECT_THAT(scripts[0], HasSubstr(R"("type":"Click","id":"clicky","position":{"x":12.5,"y":3.0},)"
                                    R"("rect":{"position":{"Physical":{"x":10,"y":0}},)"
                                    R"("size":{"Physical":{"width":24,"height":24}}},)"
                                    R"("button":"Right","buttonState":"Up")"));
  EXPECT_THAT(scripts[1], HasSubstr(R"("type":"Enter","id":"clicky")"));
  EXPECT_THAT(scripts[1], ::testing::Not(HasSubstr("button")));
}

TEST_F(TrayPluginTest, CloseFromAnyWebviewRemovesTheTray) {
  start();
  const Json tray = new_tray({{"id", "closing"}});
  const std::string body = Json{{"rid", tray[0]}}.dump();
  // A tray's rid can be closed from the second web view although main created it. Closing removes
  // the status item and the manager's entry, so a second close fails.
  EXPECT_EQ(invoke_from(native_webview(1), "plugin:resources|close", body), "ok:null");
  pump();
  EXPECT_FALSE(loop().status_item("closing"));
  EXPECT_FALSE(handle().manager().trays().get_by_id("closing"));
  EXPECT_EQ(invoke_main("plugin:resources|close", body),
            "error:\"The resource id " + tray[0].dump() + " is invalid.\"");
}

TEST_F(TrayPluginTest, TheConfiguredTrayIsThereFromTheStart) {
  // The configured tray gets the id main, the template flag and tooltip from config, menu on left
  // click though config left it unset, no title, and the 4 by 4 pixels from the context.
  start(/*with_configured_tray=*/true);
  auto item = loop().status_item("main");
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->attributes().icon_as_template);
  EXPECT_TRUE(item->attributes().menu_on_left_click);
  EXPECT_EQ(item->attributes().tooltip, "Test tray");
  EXPECT_FALSE(item->attributes().title);
  ASSERT_TRUE(item->attributes().icon);
  EXPECT_EQ(item->attributes().icon->width, 4u);
  EXPECT_TRUE(handle().manager().trays().get_by_id("main"));
  item.reset();  // the shell's own reference is the only one left
  // An entry of the application's resource table like any tray: the commands work on it.
  const std::string found = invoke_main("plugin:tray|get_by_id", R"({"id":"main"})");
  ASSERT_THAT(found, ::testing::MatchesRegex("ok:[0-9]+"));
  // Drops the "ok:" prefix to keep the bare rid.
  const std::string rid = found.substr(3);
  EXPECT_EQ(invoke_main("plugin:tray|set_tooltip", R"({"rid":)" + rid + R"(,"tooltip":"New"})"),
            "ok:null");
  EXPECT_EQ(loop().status_item("main")->attributes().tooltip, "New");
  // Removal by id also frees the rid, so closing it afterwards fails.
  EXPECT_EQ(invoke_main("plugin:tray|remove_by_id", R"({"id":"main"})"), "ok:null");
  pump();
  EXPECT_FALSE(loop().status_item("main"));
  EXPECT_EQ(invoke_main("plugin:resources|close", R"({"rid":)" + rid + "}"),
            "error:\"The resource id " + rid + " is invalid.\"");
}

}  // namespace
}  // namespace arvel
