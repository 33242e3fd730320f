// The web-view handlers an application gives its window, in the real web view: the bridge test
// application logs document titles and new-window requests, and opens "?popup" pages in a window
// it builds for them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class WebviewHandlersE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }

  // Polls the handler log until it holds `entry`.
  static bool logged(const Json& entry, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const Json log = page().invoke("plugin:bridge|handler_log");
      if (log[0] == "ok") {
        for (const auto& seen : log[1]) {
          if (seen == entry) return true;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "never logged: " << entry
                  << "; log: " << page().invoke("plugin:bridge|handler_log");
    return false;
  }
};

TEST_F(WebviewHandlersE2E, ATitleChangeReachesTheTitleHandler) {
  run("document.title = 'Renamed Page'; return null;");
  EXPECT_TRUE(logged({{"handler", "title"}, {"label", "main"}, {"title", "Renamed Page"}}));
  run("document.title = 'Bridge Test'; return null;");
}

// A link into a new window, clicked as a person would: the page may not open windows by
// itself.
TEST_F(WebviewHandlersE2E, ALinkIntoANewWindowOpensThePageInTheWindowTheHandlerBuilt) {
  ASSERT_TRUE(page().driver().click(page().id(), "#open-refused"));
  EXPECT_TRUE(logged({{"handler", "new-window"}, {"url", "arvel://localhost/index.html?refused"}}));
  EXPECT_EQ(page().invoke("plugin:window|get_all_windows"), Json::array({"ok", {"main"}}));

  ASSERT_TRUE(page().driver().click(page().id(), "#open-popup"));
  EXPECT_TRUE(logged({{"handler", "new-window"}, {"url", "arvel://localhost/index.html?popup"}}));
  // The window the handler built shows the requested page.
  EXPECT_TRUE(wait_for_window("Popup", 5s));
  EXPECT_TRUE(logged({{"handler", "page-load"},
                      {"label", "popup"},
                      {"url", "arvel://localhost/index.html?popup"}}));
  EXPECT_EQ(page().invoke("plugin:window|get_all_windows"), Json::array({"ok", {"main", "popup"}}));
}

}  // namespace
}  // namespace arvel::testing
