// Trays of the real programs on a desktop of their own, seen by a tray host of the test's on the
// desktop's session bus: a page's tray hears the host's clicks on its handler channel and its
// menu's activations on the menu's channel; mendrix's configured tray is a resource that the tray
// commands reach.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/status_notifier_host.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Runs `script` until it answers an array of at least `count` entries (or five seconds passed).
Json poll_page(PageSession& page, const std::string& script, std::size_t count) {
  Json answer;
  for (int i = 0; i < 50; ++i) {
    answer = page.run(script);
    if (answer.is_array() && answer.size() >= count) break;
    std::this_thread::sleep_for(100ms);
  }
  return answer;
}

TEST(TrayE2E, ThePagesTrayHearsTheHostsClickAndItsMenuItsActivation) {
  StatusNotifierHost host;
  ASSERT_TRUE(host.start_watcher());
  PageSession page(ARVEL_BRIDGE_APP);
  ARVEL_REQUIRE_SESSION(page);

  const Json created = page.run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    window.trayEvents = [];
    window.menuEvents = [];
    const trayChannel = internals.transformCallback((message) => {
      if (!message.end) window.trayEvents.push(message.message);
    });
    const menuChannel = internals.transformCallback((message) => {
      if (!message.end) window.menuEvents.push(message.message);
    });
    return (async () => {
      const [item] = await internals.invoke('plugin:menu|new', {
        kind: 'MenuItem', options: { id: 'tray-open', text: '&Open window' },
        handler: `__CHANNEL__:${menuChannel}`,
      });
      const [menu] = await internals.invoke('plugin:menu|new', {
        kind: 'Menu', options: { items: [[item, 'MenuItem']] },
      });
      return await internals.invoke('plugin:tray|new', {
        options: { id: 'page-tray', tooltip: 'From the page', menu: [menu, 'Menu'],
                   showMenuOnLeftClick: false,
                   icon: { rgba: Array(16 * 16 * 4).fill(255), width: 16, height: 16 } },
        handler: `__CHANNEL__:${trayChannel}`,
      });
    })();
  )");
  ASSERT_TRUE(created.is_array() && created.size() == 2) << created;
  EXPECT_EQ(created[1], "page-tray");

  ASSERT_TRUE(host.wait_for_items(1, 10s));
  const auto item = host.items().front();
  EXPECT_EQ(host.string_property(item, "Id"), "page-tray");
  EXPECT_EQ(host.tooltip_title(item), "From the page");
  EXPECT_EQ(host.bool_property(item, "ItemIsMenu"), false);

  // A left click as the host reports it: Down, then Up, where the host says.
  ASSERT_TRUE(host.call(item, "Activate", 40, 2));
  const Json events = poll_page(page, "return window.trayEvents;", 2);
  ASSERT_EQ(events.size(), 2u) << events;
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& event = events[i];
    EXPECT_EQ(event["type"], "Click");
    EXPECT_EQ(event["id"], "page-tray");
    EXPECT_EQ(event["position"], Json::parse(R"({"x":40.0,"y":2.0})"));
    EXPECT_EQ(event["rect"], Json::parse(R"({"position":{"Physical":{"x":40,"y":2}},)"
                                         R"("size":{"Physical":{"width":16,"height":16}}})"));
    EXPECT_EQ(event["button"], "Left");
    EXPECT_EQ(event["buttonState"], i == 0 ? "Down" : "Up");
  }

  // The host chooses the menu's entry.
  const auto menu_path = host.string_property(item, "Menu");
  ASSERT_TRUE(menu_path && *menu_path != "/");
  const auto layout = host.menu_layout(item, *menu_path);
  ASSERT_TRUE(layout);
  const auto* entry = layout->find("_Open window");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(host.click_menu_entry(item, *menu_path, entry->id));
  EXPECT_EQ(poll_page(page, "return window.menuEvents;", 1), Json::parse(R"(["tray-open"])"));

  // Removed, the item leaves the bus.
  ASSERT_TRUE(host.has_owner(item.service));
  EXPECT_EQ(page.invoke("plugin:tray|remove_by_id", {{"id", "page-tray"}}),
            Json::parse(R"(["ok", null])"));
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    gone = !host.has_owner(item.service);
    if (!gone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(gone);
}

TEST(TrayE2E, MendrixsConfiguredTrayIsAResourceTheTrayCommandsReach) {
  StatusNotifierHost host;
  ASSERT_TRUE(host.start_watcher());
  PageSession page(ARVEL_MENDRIX);
  ARVEL_REQUIRE_SESSION(page);
  ASSERT_TRUE(host.wait_for_items(1, 10s));
  const auto item = host.items().front();
  EXPECT_EQ(host.string_property(item, "Id"), "main");
  const auto pixmaps = host.icon_pixmaps(item);
  ASSERT_TRUE(pixmaps && !pixmaps->empty());
  EXPECT_GT((*pixmaps)[0].width, 0);

  const Json found = page.invoke("plugin:tray|get_by_id", {{"id", "main"}});
  ASSERT_EQ(found[0], "ok") << found;
  ASSERT_TRUE(found[1].is_number_unsigned()) << found;
  const Json set = page.invoke("plugin:tray|set_tooltip", {{"rid", found[1]}, {"tooltip", "Busy"}});
  EXPECT_EQ(set, Json::parse(R"(["ok", null])"));
  EXPECT_EQ(host.tooltip_title(item), "Busy");
  const Json hidden =
      page.invoke("plugin:tray|set_visible", {{"rid", found[1]}, {"visible", false}});
  EXPECT_EQ(hidden, Json::parse(R"(["ok", null])"));
  EXPECT_EQ(host.string_property(item, "Status"), "Passive");
}

}  // namespace
}  // namespace arvel::testing
