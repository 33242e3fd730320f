// What a window builder gives a window beyond its attributes: its own menu with a listener, and a
// parent window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/menu/menus.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"
#include "utils/log.h"

namespace arvel::testing {
namespace {

using ::testing::ElementsAre;

// Each test starts from an application built from `test_context()` and pumped once, so the window
// labelled "main" that the tests look up is already there.
class WindowBuilderTest : public AppFixture {
 protected:
  void SetUp() override {
    build(test_context());
    pump();
  }
};

TEST_F(WindowBuilderTest, AWindowShowsItsOwnMenuAndHearsItsActivations) {
  // The id "export" is what `activate_menu_item` finds later, so it must match the id given here.
  auto item = MenuItem::create(handle(), {.id = "export", .text = "Export"});
  ASSERT_TRUE(item);
  auto menu = Menu::with_items(handle(), {*item});
  ASSERT_TRUE(menu);
  std::vector<std::string> heard;
  // The menu and its listener go to the builder before `build()`; the result is checked for
  // success, and its error message is shown if it fails.
  auto tools = WindowBuilder(handle(), "tools")
                   .menu(*menu)
                   .on_menu_event([&](const Window& window, const MenuEvent& event) {
                     // Each activation records "<window label> <item id>", so one activation on
                     // "tools" gives exactly "tools export".
                     heard.push_back(window.label() + " " + event.id);
                   })
                   .build();
  ASSERT_TRUE(tools) << tools.error().message();
  // Checked from both sides: the handle's window reports the menu's id, and the shell's newest
  // window (`back()`, the one just built) holds the menu's node.
  EXPECT_EQ(tools->menu()->id(), menu->id());
  EXPECT_EQ(loop().windows().back()->menu(), menu->node());
  // The application menu stays the other windows'.
  EXPECT_NE(handle().get_window("main")->menu()->id(), menu->id());

  // Activation only queues the event; the pump delivers it to the listener before `heard` is read.
  ASSERT_TRUE(loop().activate_menu_item("export"));
  pump();
  EXPECT_THAT(heard, ElementsAre("tools export"));
}

TEST_F(WindowBuilderTest, AChildWindowKeepsItsParentAndAMissingParentIsNamed) {
  const auto main = handle().get_window("main");
  ASSERT_TRUE(main);
  config::WindowConfig settings;
  settings.label = "settings";
  settings.parent = "main";
  // The config path finds the parent by its label, "main", at build time.
  auto child = WindowBuilder::from_config(handle(), settings).build();
  ASSERT_TRUE(child) << child.error().message();
  auto child_parent = loop().windows().back()->attributes().parent.lock();
  ASSERT_TRUE(child_parent);
  // `front()` is the main window because it was built first, in SetUp.
  EXPECT_EQ(child_parent, loop().windows().front());

  // The same through the builder, with a window in hand.
  auto about = WindowBuilder(handle(), "about").parent(*child).build();
  ASSERT_TRUE(about);
  // The windows are now main, settings and about, in that order, so `[1]` is the child built from
  // the config above.
  EXPECT_EQ(loop().windows().back()->attributes().parent.lock(), loop().windows()[1]);

  // The same config is reused with only the label and parent changed, so any difference in outcome
  // comes from the parent.
  settings.label = "orphan";
  settings.parent = "nowhere";
  auto orphan = WindowBuilder::from_config(handle(), settings).build();
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message(), "parent window `nowhere` not found");
  EXPECT_FALSE(handle().get_window("orphan"));
  // A failed build leaves nothing behind: the count stays at the three windows main, settings and
  // about.
  EXPECT_EQ(loop().windows().size(), 3u);
}

// Web-view keys of other systems' engines build the window and name themselves once each, only
// when they ask for something other than the default.
TEST_F(WindowBuilderTest, InertWebviewKeysAreNamedWhenTheyAskForSomething) {
  const char* keys[] = {"useHttpsScheme:", "browserExtensionsEnabled:",
                        "disableInputAccessoryView:", "scrollBarStyle:"};
  // Builds one window while a capturing sink records the logs, then returns the keys that open a
  // Warn message. Keys come out in the order of `keys`, not the log's order. A key warned twice
  // would appear twice and fail `ElementsAre`.
  auto warned = [&](const config::WindowConfig& settings) {
    const auto logs = log::CapturingSink::install();
    EXPECT_TRUE(WindowBuilder::from_config(handle(), settings).build());
    // The sink is uninstalled before its records are read, so later logging cannot add to them.
    logs->uninstall();
    std::vector<std::string> named;
    for (const char* key : keys) {
      for (const auto& record : logs->records()) {
        if (record.level == log::Level::Warn && record.message.starts_with(key)) {
          named.push_back(key);
        }
      }
    }
    return named;
  };
  config::WindowConfig plain;
  plain.label = "plain";
  // With every web-view key left at its default, no key is named.
  EXPECT_THAT(warned(plain), ::testing::IsEmpty());

  config::WindowConfig asking;
  asking.label = "asking";
  // Each of the four keys is set to a non-default value; a key left at its default would not be
  // named.
  asking.use_https_scheme = true;
  asking.browser_extensions_enabled = true;
  asking.disable_input_accessory_view = true;
  asking.scroll_bar_style = config::ScrollBarStyle::FluentOverlay;
  EXPECT_THAT(warned(asking), ElementsAre("useHttpsScheme:", "browserExtensionsEnabled:",
                                          "disableInputAccessoryView:", "scrollBarStyle:"));
}

}  // namespace
}  // namespace arvel::testing
