// The menu model through the application on the headless shell: the default menu installed at
// build, the thread contract of menu operations, menu-event listeners and the Quit item.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/event/listeners.h"
#include "core/manager/app_manager.h"
#include "core/manager/menu_manager.h"
#include "core/menu/menu_channels.h"
#include "tests/core/menu/menu_fixture.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using Action = platform::PredefinedAction;

class DefaultMenuTest : public testing::MenuFixture {};

// One line per node: the display text, or the action for a separator.
std::vector<std::string> texts(const platform::MenuNodePtr& submenu) {
  std::vector<std::string> out;
  for (const auto& child : submenu->children()) {
    const bool separator = child->action() == Action::Separator;
    out.push_back(separator ? "---" : child->display_text());
  }
  return out;
}

TEST_F(DefaultMenuTest, TheMenuBarHasSixSubmenusOfPredefinedItems) {
  const auto bar = loop().application_menu();
  ASSERT_TRUE(bar);
  ASSERT_EQ(handle().menu()->node(), bar);
  ASSERT_EQ(bar->children().size(), 6u);
  std::vector<std::string> titles;
  for (const auto& submenu : bar->children()) {
    EXPECT_EQ(submenu->kind(), platform::MenuNodeKind::Submenu);
    EXPECT_TRUE(submenu->enabled());
    for (const auto& item : submenu->children()) {
      EXPECT_EQ(item->kind(), platform::MenuNodeKind::Predefined);
    }
    titles.push_back(submenu->text());
  }
  // The application submenu is titled with the package name.
  EXPECT_THAT(titles, ::testing::ElementsAre("Test", "File", "Edit", "View", "Window", "Help"));
  const auto& submenus = bar->children();
  EXPECT_THAT(texts(submenus[0]),
              ::testing::ElementsAre("About Test", "---", "Services", "---", "Hide Test",
                                     "Hide Others", "---", "Quit Test"));
  EXPECT_THAT(texts(submenus[1]), ::testing::ElementsAre("Close Window"));
  EXPECT_THAT(texts(submenus[2]), ::testing::ElementsAre("Undo", "Redo", "---", "Cut", "Copy",
                                                         "Paste", "Select All"));
  EXPECT_THAT(texts(submenus[3]), ::testing::ElementsAre("Toggle Full Screen"));
  EXPECT_THAT(texts(submenus[4]),
              ::testing::ElementsAre("Minimize", "Zoom", "---", "Close Window"));
  EXPECT_TRUE(submenus[5]->children().empty());
  EXPECT_EQ(submenus[4]->id(), "__arvel_window_menu__");
  EXPECT_EQ(submenus[5]->id(), "__arvel_help_menu__");
  // Texts and accelerators are the layer's own for each action.
  EXPECT_EQ(submenus[0]->children()[7]->accelerator()->to_string(), "Command+Q");
  EXPECT_EQ(submenus[4]->children()[3]->text(), "C&lose Window");

  // The Window and Help submenus hold the system roles.
  EXPECT_EQ(handle().manager().menus().windows_menu()->id(), "__arvel_window_menu__");
  EXPECT_EQ(handle().manager().menus().help_menu()->id(), "__arvel_help_menu__");
  EXPECT_TRUE(handle().manager().menus().stashed(handle().menu()->id()));
}

TEST_F(DefaultMenuTest, AboutShowsThePackageNameAndVersionOnly) {
  const auto about = loop().application_menu()->children()[0]->children()[0];
  ASSERT_EQ(about->action(), Action::About);
  platform::AboutMetadata expected;
  expected.name = "Test";
  expected.version = "1.0.0";
  EXPECT_EQ(about->about(), expected);
}

class BundledDefaultMenuTest : public testing::MenuFixture {
 protected:
  void configure(Context& context) override {
    context.config.bundle.copyright = "(c) Someone";
    context.config.bundle.publisher = "Some Publisher";
    context.package_info.version = *Version::parse("2.0.1-beta.2+7");
  }
};

TEST_F(BundledDefaultMenuTest, AboutTakesTheBundleCopyrightAndPublisher) {
  const auto about = loop().application_menu()->children()[0]->children()[0];
  platform::AboutMetadata expected;
  expected.name = "Test";
  expected.version = "2.0.1-beta.2+7";
  expected.copyright = "(c) Someone";
  expected.authors = std::vector<std::string>{"Some Publisher"};
  EXPECT_EQ(about->about(), expected);
}

TEST_F(DefaultMenuTest, TheQuitItemAsksTheApplicationToExitWithCodeZero) {
  const auto quit = loop().application_menu()->children()[0]->children()[7];
  ASSERT_EQ(quit->action(), Action::Quit);
  ASSERT_TRUE(loop().activate_menu_item(quit->id()));
  std::optional<int> code;
  for (int i = 0; i < 20 && !code; ++i) code = pump();
  EXPECT_EQ(code, 0);
  bool requested = false;
  for (const auto& event : events) {
    if (const auto* exit = std::get_if<run_events::ExitRequested>(&event)) {
      requested = exit->code == 0;
    }
  }
  EXPECT_TRUE(requested);
}

class OwnMenuTest : public testing::MenuFixture {
 protected:
  void SetUp() override {
    start(std::move(Builder().menu([this](const AppHandle& app) -> Result<Menu> {
      auto menu = Menu::create(app, "mine");
      if (menu) built = menu->id();
      return menu;
    })));
  }
  std::optional<MenuId> built;
};

TEST_F(OwnMenuTest, AnApplicationMayBuildItsOwnMenuInstead) {
  EXPECT_EQ(built, "mine");
  EXPECT_EQ(handle().menu()->id(), "mine");
  EXPECT_TRUE(loop().application_menu()->children().empty());
  EXPECT_FALSE(handle().manager().menus().windows_menu());
}

// ---- Threads ----

class MenuThreadsTest : public testing::MenuFixture,
                        public ::testing::WithParamInterface<bool> {
 protected:
  // Runs `fn` on the main thread, or on a worker while the main thread pumps.
  template <typename F>
  auto run(F fn) {
    if (GetParam()) return on_worker(std::move(fn));
    return fn();
  }
};

TEST_P(MenuThreadsTest, ModelOperationsWorkFromEitherThread) {
  const AppHandle app = handle();
  auto outcome = run([app]() -> Result<std::vector<std::string>> {
    auto item = MenuItem::create(app, {.id = "w", .text = "one", .accelerator = "Ctrl+1"});
    if (!item) return std::unexpected(item.error());
    auto submenu = Submenu::create(app, {.text = "sub"}, {*item});
    if (!submenu) return std::unexpected(submenu.error());
    if (auto done = item->set_text("two"); !done) return std::unexpected(done.error());
    auto check = CheckMenuItem::create(app, {.item = {.text = "c"}, .checked = true});
    if (!check) return std::unexpected(check.error());
    if (auto done = submenu->append(*check); !done) return std::unexpected(done.error());
    auto found = submenu->get("w");
    if (!found || !*found) return std::unexpected(error::Anyhow{"not found"});
    auto text = std::get<MenuItem>(**found).text();
    auto checked = check->is_checked();
    auto items = submenu->items();
    auto menu = Menu::with_items(app, {*submenu});
    if (!menu) return std::unexpected(menu.error());
    auto previous = app.set_menu(*menu);
    if (!text || !checked || !items || !previous) return std::unexpected(error::Anyhow{"failed"});
    return std::vector<std::string>{*text, *checked ? "checked" : "unchecked",
                                    std::to_string(items->size()), (*previous)->id()};
  });
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_THAT(*outcome, ::testing::ElementsAre("two", "checked", "2", ::testing::_));
  EXPECT_EQ(loop().application_menu(), handle().menu()->node());
  EXPECT_EQ(loop().application_menu()->children()[0]->children()[0]->accelerator()->to_string(),
            "Control+1");
}

TEST_P(MenuThreadsTest, TheLastHandleReleasesTheNodeOnTheMainThread) {
  auto item = MenuItem::create(handle(), {.text = "gone"});
  ASSERT_TRUE(item);
  std::weak_ptr<platform::MenuNode> node = item->node();
  if (GetParam()) {
    // Dropped on a worker: the node waits for the main thread.
    std::thread([handle = std::move(*item)]() mutable { auto dropped = std::move(handle); }).join();
    EXPECT_FALSE(node.expired());
    pump();
  } else {
    auto dropped = std::move(*item);
  }
  EXPECT_TRUE(node.expired());
}

INSTANTIATE_TEST_SUITE_P(MainAndWorker, MenuThreadsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Worker" : "Main"; });

// ---- Listeners ----

TEST_F(DefaultMenuTest, ActivationsReachGlobalListenersThenWindowListeners) {
  std::vector<std::string> heard;
  handle().on_menu_event([&](const AppHandle&, const MenuEvent& event) {
    heard.push_back("global " + event.id);
  });
  handle().get_window("main")->on_menu_event([&](const Window& window, const MenuEvent& event) {
    heard.push_back(window.label() + " " + event.id);
  });
  // A listener whose window is gone is skipped.
  handle().manager().menus().set_window_listener(
      "gone", [&](const Window&, const MenuEvent&) { heard.push_back("gone"); });
  auto item = MenuItem::create(handle(), {.id = "hello", .text = "Hello"});
  ASSERT_TRUE(item);
  ASSERT_TRUE(handle().menu()->append(*item));
  ASSERT_TRUE(loop().activate_menu_item("hello"));
  EXPECT_TRUE(heard.empty());  // posted: heard on the next turn of the loop
  pump();
  EXPECT_THAT(heard, ::testing::ElementsAre("global hello", "main hello"));
  bool reported = false;
  for (const auto& event : events) {
    if (const auto* menu = std::get_if<run_events::MenuEvent>(&event)) reported = menu->id == "hello";
  }
  EXPECT_TRUE(reported);
}

TEST(MenuChannelsState, ReadingItBeforeItIsManagedIsFatal) {
  EXPECT_EXIT((void)StateManager().state<menu::plugin::MenuChannels>(),
              ::testing::ExitedWithCode(101),
              "state\\(\\) called before manage\\(\\) for arvel::menu::plugin::MenuChannels");
}

}  // namespace
}  // namespace arvel
