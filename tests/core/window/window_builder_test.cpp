// What a window builder gives a window beyond its attributes: its own menu with a listener, and a
// parent window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/menu/menus.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {
namespace {

using ::testing::ElementsAre;

class WindowBuilderTest : public AppFixture {
 protected:
  void SetUp() override {
    build(test_context());
    pump();
  }
};

TEST_F(WindowBuilderTest, AWindowShowsItsOwnMenuAndHearsItsActivations) {
  auto item = MenuItem::create(handle(), {.id = "export", .text = "Export"});
  ASSERT_TRUE(item);
  auto menu = Menu::with_items(handle(), {*item});
  ASSERT_TRUE(menu);
  std::vector<std::string> heard;
  auto tools = WindowBuilder(handle(), "tools")
                   .menu(*menu)
                   .on_menu_event([&](const Window& window, const MenuEvent& event) {
                     heard.push_back(window.label() + " " + event.id);
                   })
                   .build();
  ASSERT_TRUE(tools) << tools.error().message();
  EXPECT_EQ(tools->menu()->id(), menu->id());
  EXPECT_EQ(loop().windows().back()->menu(), menu->node());
  // The application menu stays the other windows'.
  EXPECT_NE(handle().get_window("main")->menu()->id(), menu->id());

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
  auto child = WindowBuilder::from_config(handle(), settings).build();
  ASSERT_TRUE(child) << child.error().message();
  auto child_parent = loop().windows().back()->attributes().parent.lock();
  ASSERT_TRUE(child_parent);
  EXPECT_EQ(child_parent, loop().windows().front());

  // The same through the builder, with a window in hand.
  auto about = WindowBuilder(handle(), "about").parent(*child).build();
  ASSERT_TRUE(about);
  EXPECT_EQ(loop().windows().back()->attributes().parent.lock(), loop().windows()[1]);

  settings.label = "orphan";
  settings.parent = "nowhere";
  auto orphan = WindowBuilder::from_config(handle(), settings).build();
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message(), "parent window `nowhere` not found");
  EXPECT_FALSE(handle().get_window("orphan"));
  EXPECT_EQ(loop().windows().size(), 3u);
}

}  // namespace
}  // namespace arvel::testing
