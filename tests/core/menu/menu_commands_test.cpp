// The "menu" commands as a page calls them, on the headless shell: objects in the page's resource
// table, item payloads, containers, properties, installing and popping up menus, and activations
// reaching the page's channels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/manager/app_manager.h"
#include "core/manager/menu_manager.h"
#include "core/manager/window_manager.h"
#include "tests/core/menu/menu_fixture.h"
#include "utils/image/icon_error.h"
#include "utils/log.h"

namespace arvel {
namespace {

using Json = nlohmann::json;
using ::testing::HasSubstr;
namespace platform = runtime::platform;

// Helpers for driving the "menu" commands. Each one sends a JSON body that names the object by
// `rid` (its resource-table entry) and by `kind`. Containers answer with entries the tests read as
// [rid, id, kind].
class MenuCommandsTest : public testing::MenuFixture {
 protected:
  // [rid, id] of a new object of `kind`.
  Json make(std::string_view kind, const Json& options = Json::object()) {
    // Sends "new" and returns its reply. The tests treat element 0 as the table entry that later
    // commands take as `rid`, and element 1 as the item's id.
    return ok("new", {{"kind", kind}, {"options", options}});
  }
  Json items_of(const Json& rid, std::string_view kind = "Menu") {
    // Lists a container's children as [rid, id, kind] entries. `kind` defaults to "Menu", so a
    // submenu's children must be asked for with "Submenu", because the kind decides which commands
    // apply.
    return ok("items", {{"rid", rid}, {"kind", kind}});
  }
  // The kinds and texts of a container's children.
  std::vector<std::string> children(const Json& rid, std::string_view kind = "Menu") {
    std::vector<std::string> out;
    // Asks "text" of each child, using that child's own rid and kind, and joins them as
    // "Kind:text". For example, a check item with text "kept" becomes "Check:kept". The order is
    // the container's order.
    for (const auto& entry : items_of(rid, kind)) {
      auto text = ok("text", {{"rid", entry[0]}, {"kind", entry[2]}});
      out.push_back(entry[2].get<std::string>() + ":" + text.get<std::string>());
    }
    return out;
  }
};

// When no id is given, the layer assigns a non-empty string id, and "get" can later find the item
// by that id inside a menu.
TEST_F(MenuCommandsTest, AnItemMadeWithoutAnIdIsFoundByTheIdTheLayerChose) {
  const Json item = make("MenuItem", {{"text", "Open"}});
  ASSERT_TRUE(item[1].is_string());
  EXPECT_FALSE(item[1].get<std::string>().empty());
  // An existing object is given as a child by the pair [rid, kind] instead of by a payload.
  const Json menu = make("Menu", {{"items", Json::array({Json::array({item[0], "MenuItem"})})}});

  // "get" searches the menu's children by id and replies with a new [rid, id, kind] triple for the
  // match.
  const Json found = ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", item[1]}});
  EXPECT_EQ(found[1], item[1]);
  EXPECT_EQ(found[2], "MenuItem");
  EXPECT_NE(found[0], item[0]);  // a fresh table entry for the same item
  EXPECT_EQ(ok("text", {{"rid", found[0]}, {"kind", "MenuItem"}}), "Open");
  // An id that no child has gives null, not an error.
  EXPECT_EQ(ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "nobody"}}), nullptr);

  // Given ids are kept; they need not be unique, and lookups take the first.
  const Json twin = make("MenuItem", {{"id", "twin"}, {"text", "first"}});
  // The same given id is accepted a second time, and both items go into the menu.
  const Json other = make("MenuItem", {{"id", "twin"}, {"text", "second"}});
  ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", Json::array({Json::array({twin[0], "MenuItem"}), Json::array({other[0], "MenuItem"})})}});
  // With duplicate ids, "get" returns the earlier child, which the text "first" confirms.
  const Json first = ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "twin"}});
  EXPECT_EQ(ok("text", {{"rid", first[0]}, {"kind", "MenuItem"}}), "first");
}

// Payloads are tried in this order: an existing [rid, kind] pair; an object with "item"
// (predefined); text with checked (check, even when an icon is also given); text with icon; text
// with items (submenu); plain text. Unknown fields such as "unknown" are ignored.
TEST_F(MenuCommandsTest, ItemPayloadsTakeTheFirstFormThatFits) {
  const Json existing = make("Check", {{"text", "kept"}});
  const Json menu = make("Menu", {{"items", Json::array({
      Json::array({existing[0], "Check"}),
      {{"item", "Copy"}},
      {{"item", {{"About", nullptr}}}, {"text", "About it"}},
      // text and checked make a check item, even with an icon
      {{"text", "both"}, {"checked", true}, {"icon", "Add"}},
      {{"text", "pictured"}, {"icon", "Folder"}},
      {{"text", "more"}, {"items", Json::array({{{"text", "inner"}}})}},
      {{"text", "plain"}, {"enabled", false}, {"unknown", 1}},
  })}});
  // The predefined Copy keeps its default text "&Copy". The About payload's "text" overrides that
  // item's default text.
  EXPECT_THAT(children(menu[0]),
              ::testing::ElementsAre("Check:kept", "Predefined:&Copy", "Predefined:About it",
                                     "Check:both", "Icon:pictured", "Submenu:more",
                                     "MenuItem:plain"));
  // Entries come in the same order as the children list: 3 is "both", 4 is "pictured", 5 is "more"
  // and 6 is "plain".
  const auto entries = items_of(menu[0]);
  EXPECT_EQ(ok("is_checked", {{"rid", entries[3][0]}}), true);
  EXPECT_EQ(ok("is_enabled", {{"rid", entries[6][0]}, {"kind", "MenuItem"}}), false);
  // An icon item made without "enabled" starts enabled.
  EXPECT_EQ(ok("is_enabled", {{"rid", entries[4][0]}, {"kind", "Icon"}}), true);
  EXPECT_THAT(children(entries[5][0], "Submenu"), ::testing::ElementsAre("MenuItem:inner"));
  // An icon given as a name string is stored as the NativeIcon alternative of the node's icon.
  const auto icon = resource<IconMenuItem>(entries[4][0]).node()->icon();
  EXPECT_EQ(std::get<platform::NativeIcon>(icon), platform::NativeIcon::Folder);

  // Every payload that fits no form gets this same message. The shapes tried are: a bare number, a
  // one-element array rather than a [rid, kind] pair, "checked" without "text", and a handler
  // string that is not in channel format.
  const std::string no_fit = "data did not match any variant of untagged enum MenuItemPayloadKind";
  for (const Json& bad : {Json(5), Json::array({1}), Json{{"checked", true}},
                          Json{{"text", "x"}, {"handler", "not a channel"}}}) {
    EXPECT_EQ(call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", Json::array({bad})}}),
              error_text("invalid args `items` for command `append`: " + no_fit))
        << bad;
  }
  // Children given inside the options of "new" are parsed the same way, but the error names
  // `options`.
  EXPECT_EQ(call("new", {{"kind", "Menu"}, {"options", {{"items", Json::array({true})}}}}),
            error_text("invalid args `options` for command `new`: " + no_fit));
  // Only six kinds are accepted, and the error message lists them.
  EXPECT_EQ(call("new", {{"kind", "Tray"}}),
            error_text("invalid args `kind` for command `new`: unknown variant `Tray`, expected one "
                       "of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`"));
}

// Each kind takes its own option fields, and the native node reflects them.
TEST_F(MenuCommandsTest, NewMakesEachKindFromItsOptions) {
  const Json check = make("Check", {{"text", "Bold"}, {"checked", true}, {"accelerator", "Ctrl+B"}});
  const auto node = resource<CheckMenuItem>(check[0]).node();
  EXPECT_EQ(node->kind(), platform::MenuNodeKind::Check);
  EXPECT_TRUE(node->checked());
  // The accelerator is normalised when parsed, so "Ctrl+B" reads back as "Control+B".
  EXPECT_EQ(node->accelerator()->to_string(), "Control+B");

  // A predefined item is named by a bare action string, or by an object keyed by the action that
  // carries its metadata.
  const Json quit = make("Predefined", {{"item", "Quit"}});
  EXPECT_EQ(resource<PredefinedMenuItem>(quit[0]).node()->action(), platform::PredefinedAction::Quit);
  const Json about = make("Predefined", {{"item", {{"About", {{"name", "Pad"}, {"version", "2"}}}}}});
  const auto& metadata = resource<PredefinedMenuItem>(about[0]).node()->about();
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata->name, "Pad");
  EXPECT_EQ(metadata->version, "2");
  // The About text is built from the metadata name: "About " followed by "Pad".
  EXPECT_EQ(ok("text", {{"rid", about[0]}, {"kind", "Predefined"}}), "About Pad");
  // A predefined item is its action: without one there is nothing to make.
  EXPECT_EQ(call("new", {{"kind", "Predefined"}, {"options", {{"text", "x"}}}}),
            error_text("missing field `item`"));

  // A given id is kept as it is. Children in "items" are built along with the submenu.
  const Json submenu = make("Submenu", {{"id", "sub"}, {"text", "Sub"}, {"enabled", false},
                                        {"items", Json::array({{{"item", "Separator"}}})}});
  EXPECT_EQ(submenu[1], "sub");
  // Each object lands in the calling page's table under its own id; the submenu's child does not.
  EXPECT_EQ(main_webview().resources_table().size(), 4u);
  EXPECT_EQ(ok("is_enabled", {{"rid", submenu[0]}, {"kind", "Submenu"}}), false);
  EXPECT_EQ(items_of(submenu[0], "Submenu").size(), 1u);
}

// Accelerators that fail to parse never fail the command. They leave the node with no accelerator.
TEST_F(MenuCommandsTest, AcceleratorsThatDoNotParseLeaveTheItemWithout) {
  const Json item = make("MenuItem", {{"text", "Save"}, {"accelerator", "CmdOrCtrl+S"}});
  const auto node = resource<MenuItem>(item[0]).node();
  ASSERT_TRUE(node->accelerator());
  // "CmdOrCtrl" resolves to "Command" on this shell.
  EXPECT_EQ(node->accelerator()->to_string(), "Command+S");
  // The call still answers ok:null, but the earlier accelerator is cleared instead of kept.
  EXPECT_EQ(call("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Hyper+Banana"}}),
            "ok:null");
  EXPECT_FALSE(node->accelerator());
  EXPECT_EQ(call("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Alt+F4"}}),
            "ok:null");
  // "Alt" is rendered as "Option" here.
  EXPECT_EQ(node->accelerator()->to_string(), "Option+F4");
  // A null accelerator clears it explicitly.
  EXPECT_EQ(call("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", nullptr}}),
            "ok:null");
  EXPECT_FALSE(node->accelerator());
  // Unparsable at creation too.
  const Json odd = make("MenuItem", {{"text", "x"}, {"accelerator", "Ctrl+Nothing"}});
  EXPECT_FALSE(resource<MenuItem>(odd[0]).node()->accelerator());
}

// Order and failure rules of the container edits.
TEST_F(MenuCommandsTest, ChildrenAreAddedInsertedAndRemoved) {
  const Json menu = make("Menu");
  const Json rid = menu[0];
  auto texts = [&] { return children(rid); };
  ok("append", {{"rid", rid}, {"kind", "Menu"}, {"items", Json::array({{{"text", "a"}}})}});
  // Each item goes first in turn.
  ok("prepend", {{"rid", rid}, {"kind", "Menu"}, {"items", {{{"text", "b"}}, {{"text", "c"}}}}});
  EXPECT_THAT(texts(), ::testing::ElementsAre("MenuItem:c", "MenuItem:b", "MenuItem:a"));
  // Each later item at the next position.
  ok("insert", {{"rid", rid}, {"kind", "Menu"}, {"position", 1}, {"items", {{{"text", "d"}}, {{"text", "e"}}}}});
  EXPECT_THAT(texts(), ::testing::ElementsAre("MenuItem:c", "MenuItem:d", "MenuItem:e",
                                              "MenuItem:b", "MenuItem:a"));

  // The removed child comes back as [rid, id, kind], and its rid still answers "text".
  const Json removed = ok("remove_at", {{"rid", rid}, {"kind", "Menu"}, {"position", 0}});
  EXPECT_EQ(removed[2], "MenuItem");
  EXPECT_EQ(ok("text", {{"rid", removed[0]}, {"kind", "MenuItem"}}), "c");
  // A position past the end (9, with four children) gives null, not an error.
  EXPECT_EQ(ok("remove_at", {{"rid", rid}, {"kind", "Menu"}, {"position", 9}}), nullptr);

  const Json d = items_of(rid)[0];
  // "remove" takes the child as a [rid, kind] pair, the same way "append" does.
  EXPECT_EQ(call("remove", {{"rid", rid}, {"kind", "Menu"}, {"item", Json::array({d[0], "MenuItem"})}}), "ok:null");
  EXPECT_THAT(texts(), ::testing::ElementsAre("MenuItem:e", "MenuItem:b", "MenuItem:a"));
  // The native layer's refusals.
  EXPECT_EQ(call("remove", {{"rid", rid}, {"kind", "Menu"}, {"item", Json::array({d[0], "MenuItem"})}}),
            error_text("menu error: the item is not a child of this menu"));
  EXPECT_EQ(call("insert", {{"rid", rid}, {"kind", "Menu"}, {"position", 7}, {"items", {{{"text", "f"}}, {{"text", "g"}}}}}),
            error_text("menu error: position 7 is past the end (3 items)"));
  // The first failure stops the command; items already added stay.
  EXPECT_EQ(call("insert", {{"rid", rid}, {"kind", "Menu"}, {"position", 3}, {"items", {{{"text", "f"}}, Json::array({12345, "MenuItem"})}}}),
            bad_id(12345));
  EXPECT_THAT(texts(), ::testing::ElementsAre("MenuItem:e", "MenuItem:b", "MenuItem:a", "MenuItem:f"));

  // A submenu holds children the same way; a menu cannot be a child.
  const Json submenu = make("Submenu", {{"text", "S"}});
  ok("append", {{"rid", submenu[0]}, {"kind", "Submenu"}, {"items", Json::array({{{"text", "x"}}})}});
  EXPECT_THAT(children(submenu[0], "Submenu"), ::testing::ElementsAre("MenuItem:x"));
  // A submenu can be a child of a menu, but a menu cannot be a child of a submenu.
  EXPECT_EQ(call("append", {{"rid", rid}, {"kind", "Menu"}, {"items", Json::array({Json::array({submenu[0], "Submenu"})})}}), "ok:null");
  EXPECT_EQ(call("append", {{"rid", submenu[0]}, {"kind", "Submenu"}, {"items", Json::array({Json::array({menu[0], "Menu"})})}}),
            error_text("unexpected menu item kind"));
}

// Each command accepts only some kinds, and a wrong kind is rejected with one fixed message.
TEST_F(MenuCommandsTest, KindsWithoutTheOperationAreRefusedBeforeTheTableIsRead) {
  const Json check = make("Check", {{"text", "c"}});
  // The table size is recorded so it can be shown that the refused append built nothing from its
  // {"text":"x"} payload.
  const std::size_t entries = main_webview().resources_table().size();
  EXPECT_EQ(call("append", {{"rid", check[0]}, {"kind", "Check"}, {"items", Json::array({{{"text", "x"}}})}}),
            error_text("unexpected menu item kind"));
  // Nothing was made for the refused command.
  EXPECT_EQ(main_webview().resources_table().size(), entries);

  // Each entry pairs a command with a kind that lacks it. For example, a Menu has no text, a
  // Predefined has no enabled state, a Submenu takes no accelerator, and a Check takes no icon.
  const std::pair<std::string, Json> refused[] = {
      {"text", {{"kind", "Menu"}}},
      {"set_text", {{"kind", "Menu"}, {"text", "x"}}},
      {"is_enabled", {{"kind", "Predefined"}}},
      {"set_enabled", {{"kind", "Predefined"}, {"enabled", true}}},
      {"set_accelerator", {{"kind", "Submenu"}, {"accelerator", "A"}}},
      {"set_icon", {{"kind", "Check"}, {"icon", "Add"}}},
      {"items", {{"kind", "Icon"}}},
      {"get", {{"kind", "MenuItem"}, {"id", "x"}}},
      {"remove_at", {{"kind", "Predefined"}, {"position", 0}}},
      {"popup", {{"kind", "Check"}}},
  };
  for (auto [command, body] : refused) {
    // Rid 99 has no entry, so getting the kind error rather than a bad-id error shows the kind is
    // checked before the table lookup.
    body["rid"] = 99;  // no such entry: the kind is refused first
    EXPECT_EQ(call(command, body), error_text("unexpected menu item kind")) << command;
  }
}

TEST_F(MenuCommandsTest, ResourceIdsOfAnotherKindAreInvalid) {
  const Json check = make("Check", {{"text", "c"}});
  // A 1×1 RGBA image resource made through the image plugin gives a rid of a type that no menu
  // command accepts.
  const Json image = ok_from(native_webview(), "plugin:image|new",
                             R"({"rgba":[1,2,3,4],"width":1,"height":1})");
  const auto check_rid = check[0].get<ResourceId>();
  const auto image_rid = image.get<ResourceId>();
  // The check's rid with kind "MenuItem" counts as a bad id, so the stored object must be of the
  // kind named. "is_checked" takes no kind at all.
  EXPECT_EQ(call("text", {{"rid", check_rid}, {"kind", "MenuItem"}}), bad_id(check_rid));
  EXPECT_EQ(call("is_checked", {{"rid", image_rid}}), bad_id(image_rid));
  EXPECT_EQ(call("append", {{"rid", image_rid}, {"kind", "Menu"}, {"items", Json::array()}}), bad_id(image_rid));
  EXPECT_EQ(call("set_as_app_menu", {{"rid", check_rid}}), bad_id(check_rid));
  EXPECT_EQ(call("set_as_help_menu_for_nsapp", {{"rid", check_rid}}), bad_id(check_rid));
  // And the image commands refuse a menu object.
  EXPECT_EQ(invoke_main("plugin:image|rgba", Json{{"rid", check_rid}}.dump()), bad_id(check_rid));
}

// Setters change what the matching getters return afterwards.
TEST_F(MenuCommandsTest, PropertiesAreReadAndChanged) {
  const Json check = make("Check", {{"text", "c"}});
  ok("set_text", {{"rid", check[0]}, {"kind", "Check"}, {"text", "Bold"}});
  EXPECT_EQ(ok("text", {{"rid", check[0]}, {"kind", "Check"}}), "Bold");
  ok("set_enabled", {{"rid", check[0]}, {"kind", "Check"}, {"enabled", false}});
  EXPECT_EQ(ok("is_enabled", {{"rid", check[0]}, {"kind", "Check"}}), false);
  ok("set_checked", {{"rid", check[0]}, {"checked", true}});
  EXPECT_EQ(ok("is_checked", {{"rid", check[0]}}), true);

  // A separator's text can also be set and read back.
  const Json separator = make("Predefined", {{"item", "Separator"}});
  ok("set_text", {{"rid", separator[0]}, {"kind", "Predefined"}, {"text", "---"}});
  EXPECT_EQ(ok("text", {{"rid", separator[0]}, {"kind", "Predefined"}}), "---");

  // Kept for the getters; the desktop has no such menus, and says so once per request.
  const Json submenu = make("Submenu", {{"text", "S"}});
  // The capturing sink is installed only around the two calls, so only their warnings are checked.
  const auto logs = log::CapturingSink::install();
  ok("set_as_windows_menu_for_nsapp", {{"rid", submenu[0]}});
  ok("set_as_help_menu_for_nsapp", {{"rid", submenu[0]}});
  logs->uninstall();
  // The manager still records the submenu as both the windows menu and the help menu, even though
  // each call logs a warning.
  EXPECT_EQ(handle().manager().menus().windows_menu()->id(), submenu[1]);
  EXPECT_EQ(handle().manager().menus().help_menu()->id(), submenu[1]);
  // Each command's name followed by a colon is expected in a Warn-level message.
  for (const char* command : {"set_as_windows_menu_for_nsapp:", "set_as_help_menu_for_nsapp:"}) {
    EXPECT_TRUE(logs->contains(log::Level::Warn, command)) << command;
  }
}

TEST_F(MenuCommandsTest, IconsAreNativeNamesOrImages) {
  const Json item = make("Icon", {{"text", "i"}});
  const auto node = resource<IconMenuItem>(item[0]).node();
  // An icon item made without an icon holds the empty monostate alternative.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(node->icon()));
  auto set_icon = [&](const Json& icon) {
    return call("set_icon", {{"rid", item[0]}, {"kind", "Icon"}, {"icon", icon}});
  };
  EXPECT_EQ(set_icon("UserGuest"), "ok:null");
  EXPECT_EQ(std::get<platform::NativeIcon>(node->icon()), platform::NativeIcon::UserGuest);

  const Json image = ok_from(native_webview(), "plugin:image|new",
                             R"({"rgba":[1,2,3,4],"width":1,"height":1})");
  // An image rid is accepted as an icon, and the node then holds an RgbaImage with the same bytes,
  // width and height.
  EXPECT_EQ(set_icon(image), "ok:null");
  EXPECT_EQ(std::get<platform::RgbaImage>(node->icon()), (platform::RgbaImage{{1, 2, 3, 4}, 1, 1}));
  // Null returns the icon to the empty alternative.
  EXPECT_EQ(set_icon(nullptr), "ok:null");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(node->icon()));

  // An inline rgba object with 3 bytes is rejected because 3 is not a multiple of 4 bytes per
  // pixel.
  EXPECT_EQ(set_icon({{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}),
            error_text(IconError::byte_count_not_divisible_by_4(3).message()));
  // A boolean fits neither a name, an image rid nor an inline image.
  EXPECT_EQ(set_icon(true), error_text("invalid args `icon` for command `set_icon`: data did not "
                                       "match any variant of untagged enum Icon"));
  // A submenu takes an icon too.
  const Json submenu = make("Submenu", {{"text", "S"}, {"icon", "Share"}});
  EXPECT_EQ(std::get<platform::NativeIcon>(resource<Submenu>(submenu[0]).node()->icon()),
            platform::NativeIcon::Share);
}

TEST_F(MenuCommandsTest, SetAsAppMenuReturnsTheMenuItReplaced) {
  // The id of the default menu that was installed when the shell started.
  const std::string start_id = handle().menu()->id();
  const Json first = make("Menu");
  const Json second = make("Menu");
  // The default menu is the application menu from the start.
  const Json replaced = ok("set_as_app_menu", {{"rid", first[0]}});
  EXPECT_EQ(replaced[1], start_id);
  // The replaced default menu is still reachable through its new rid and holds six entries.
  EXPECT_EQ(ok("items", {{"rid", replaced[0]}, {"kind", "Menu"}}).size(), 6u);
  // The newly installed menu becomes the event loop's application menu.
  EXPECT_EQ(loop().application_menu(), resource<Menu>(first[0]).node());

  const Json again = ok("set_as_app_menu", {{"rid", second[0]}});
  // The second install reports the first menu as the one it replaced.
  EXPECT_EQ(again[1], first[1]);
  // Only the installed menu counts as in use. The replaced one stops counting.
  EXPECT_TRUE(handle().is_menu_in_use(second[1]));
  EXPECT_FALSE(handle().is_menu_in_use(first[1]));
  // Only the installed menu stays in the stash.
  EXPECT_EQ(handle().manager().menus().stash_size(), 1u);
  EXPECT_TRUE(handle().manager().menus().stashed(second[1]));
}

// The same commands run on a shell started without the default application menu.
class NoDefaultMenuTest : public MenuCommandsTest {
 protected:
  // SetUp is overridden so the shell starts from a builder with the default menu turned off.
  void SetUp() override { start(std::move(Builder().enable_macos_default_menu(false))); }
};

TEST_F(NoDefaultMenuTest, SetAsAppMenuTwiceReturnsNothingThenTheFirstMenu) {
  // No application menu exists before the first install.
  EXPECT_FALSE(handle().menu());
  EXPECT_FALSE(loop().application_menu());
  const Json first = make("Menu");
  const Json second = make("Menu");
  // The first install replaced nothing, so it answers null. The second install then answers the
  // first menu's triple.
  EXPECT_EQ(call("set_as_app_menu", {{"rid", first[0]}}), "ok:null");
  EXPECT_EQ(ok("set_as_app_menu", {{"rid", second[0]}})[1], first[1]);
}

TEST_F(MenuCommandsTest, WindowMenusAndPopups) {
  const std::string app_id = handle().menu()->id();
  const Json menu = make("Menu", {{"items", Json::array({{{"text", "x"}}})}});
  // The window showed the application menu before it had its own.
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", menu[0]}})[1], app_id);
  EXPECT_EQ(loop().windows()[0]->menu(), resource<Menu>(menu[0]).node());
  EXPECT_EQ(handle().get_window("main")->menu()->id(), menu[1]);
  const Json other = make("Menu");
  // Naming "main" explicitly gives the same window as the default, and the previous window menu is
  // returned.
  EXPECT_EQ(ok("set_as_window_menu", {{"rid", other[0]}, {"window", "main"}})[1], menu[1]);
  // The replaced window menu is installed nowhere else, so it leaves the stash.
  EXPECT_FALSE(handle().manager().menus().stashed(menu[1]));  // installed nowhere now
  // An unknown window name answers ok:null and changes nothing.
  EXPECT_EQ(call("set_as_window_menu", {{"rid", menu[0]}, {"window", "nowhere"}}), "ok:null");

  // A logical position is given. The popup records physical pixels, so x 10 stays 10 and y 20.5
  // becomes 21.
  EXPECT_EQ(call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 10}, {"y", 20.5}}}}}}),
            "ok:null");
  auto popup = loop().last_popup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->menu, resource<Menu>(menu[0]).node());
  ASSERT_TRUE(popup->position);
  EXPECT_EQ(popup->position->x, 10);
  EXPECT_EQ(popup->position->y, 21);  // physical pixels
  const Json submenu = make("Submenu", {{"text", "S"}});
  EXPECT_EQ(call("popup", {{"rid", submenu[0]}, {"kind", "Submenu"}}), "ok:null");
  EXPECT_EQ(loop().last_popup()->menu, resource<Submenu>(submenu[0]).node());
  // With no "at", no position is recorded, which means the popup opens at the pointer.
  EXPECT_FALSE(loop().last_popup()->position);  // at the pointer
  // A window that does not exist: nothing happens.
  EXPECT_EQ(call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "nowhere"}}), "ok:null");
  EXPECT_EQ(loop().last_popup()->menu, resource<Submenu>(submenu[0]).node());
}

TEST_F(MenuCommandsTest, HandlerChannelsHearEveryActivation) {
  // Given to "new", the handler sits beside "options" in the body as a "__CHANNEL__:N" string.
  const Json item = ok("new", {{"kind", "MenuItem"}, {"options", {{"id", "open"}, {"text", "Open"}}},
                               {"handler", "__CHANNEL__:7"}});
  // Inside a child payload, the handler is a field of the item object.
  const Json menu = make("Menu", {{"items", Json::array({
      Json::array({item[0], "MenuItem"}),
      {{"id", "bold"}, {"text", "Bold"}, {"checked", false}, {"handler", "__CHANNEL__:8"}},
      {{"id", "quiet"}, {"text", "Quiet"}},
  })}});
  ok("set_as_app_menu", {{"rid", menu[0]}});
  // Earlier scripts are drained so that only activation callbacks are compared.
  native_webview()->take_evaluated_scripts();

  // "quiet" has no handler, so its activation produces no script.
  for (const char* id : {"open", "bold", "open", "quiet"}) {
    ASSERT_TRUE(loop().activate_menu_item(id)) << id;
  }
  // Activations are delivered to the page only after the loop is pumped.
  pump();
  // Each channel counts its own messages: channel 7 sends index 0 and then 1, while channel 8
  // starts at 0.
  EXPECT_THAT(native_webview()->take_evaluated_scripts(),
              ::testing::ElementsAre(
                  R"(window.__ARVEL_INTERNALS__.runCallback(7, { message: "open", index: 0 }))",
                  R"(window.__ARVEL_INTERNALS__.runCallback(8, { message: "bold", index: 0 }))",
                  R"(window.__ARVEL_INTERNALS__.runCallback(7, { message: "open", index: 1 }))"));
  // The check item toggled when it was clicked.
  EXPECT_EQ(ok("is_checked", {{"rid", items_of(menu[0])[1][0]}}), true);

  // A handler string not in the "__CHANNEL__:ID" format is rejected when the arguments are parsed.
  EXPECT_EQ(call("new", {{"kind", "MenuItem"}, {"handler", "channel:1"}}),
            error_text("invalid args `handler` for command `new`: invalid channel value "
                       "`channel:1`, expected a string in the `__CHANNEL__:ID` format"));
}

TEST_F(MenuCommandsTest, CreateDefaultMakesNewMenusAndLeavesTheApplicationMenu) {
  const std::string app_id = handle().menu()->id();
  // Each call builds a fresh default menu with its own id.
  const Json first = ok("create_default");
  const Json second = ok("create_default");
  EXPECT_NE(first[1], second[1]);
  EXPECT_NE(first[1], app_id);
  EXPECT_NE(second[1], app_id);
  // Creating default menus never installs them, so the application menu keeps its id.
  EXPECT_EQ(handle().menu()->id(), app_id);
  const Json entries = items_of(first[0]);
  ASSERT_EQ(entries.size(), 6u);
  // The fifth and sixth entries carry fixed ids that mark the window submenu and the help submenu.
  EXPECT_EQ(entries[4][1], "__arvel_window_menu__");
  EXPECT_EQ(entries[5][1], "__arvel_help_menu__");
  // Each of the six top-level entries is a submenu.
  for (const auto& entry : entries) EXPECT_EQ(entry[2], "Submenu");
}

}  // namespace
}  // namespace arvel
