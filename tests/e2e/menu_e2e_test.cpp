// Menus in the real web view: a page builds a window menu whose item has a handler channel, the
// user presses the item's accelerator on the X server, and the page receives the item's id.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

TEST(MenuE2E, AnAcceleratorActivatesThePagesItemAndItsChannelHearsTheId) {
  PageSession page(ARVEL_BRIDGE_APP);
  ARVEL_REQUIRE_SESSION(page);

  const Json built = page.run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    window.menuEvents = [];
    const channel = internals.transformCallback((message) => {
      if (!message.end) window.menuEvents.push(message.message);
    });
    return (async () => {
      const [item] = await internals.invoke('plugin:menu|new', {
        kind: 'MenuItem',
        options: { id: 'e2e-item', text: 'Press me', accelerator: 'CmdOrCtrl+Shift+K' },
        handler: `__CHANNEL__:${channel}`,
      });
      const [submenu] = await internals.invoke('plugin:menu|new', {
        kind: 'Submenu', options: { text: 'Tools', items: [[item, 'MenuItem']] },
      });
      const [menu] = await internals.invoke('plugin:menu|new', {
        kind: 'Menu', options: { items: [[submenu, 'Submenu']] },
      });
      await internals.invoke('plugin:menu|set_as_window_menu', { rid: menu });
      const [, found] = await internals.invoke('plugin:menu|get', { rid: submenu, kind: 'Submenu', id: 'e2e-item' });
      return found;
    })();
  )");
  ASSERT_EQ(built, "e2e-item") << built;

  const auto window = wait_for_window("Bridge Test", 5s);
  ASSERT_TRUE(window);
  // The user presses the accelerator (Command is Control on this shell) with the window focused.
  for (int press = 0; press < 2; ++press) {
    const std::string keys = "xdotool windowfocus --sync " + std::to_string(window->id) +
                             " key --clearmodifiers ctrl+shift+k";
    ASSERT_EQ(std::system(keys.c_str()), 0) << keys;
    std::this_thread::sleep_for(200ms);
  }
  Json events;
  for (int i = 0; i < 50; ++i) {
    events = page.run("return window.menuEvents;");
    if (events.size() >= 2) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(events, Json::parse(R"(["e2e-item", "e2e-item"])"));
}

}  // namespace
}  // namespace arvel::testing
