// Drives a program built on the runtime and the GTK shell through WebKitWebDriver: the driver
// starts the program with automation on, the session runs page JavaScript in its web view, and
// deleting the session ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/webdriver_client.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

TEST(GtkWebDriverTest, SessionRunsPageScriptInTheShellsWebview) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
  if (access(k_webdriver, X_OK) != 0) GTEST_SKIP() << "WebKitWebDriver is not installed";

  Driver driver(free_loopback_port());
  ASSERT_TRUE(driver.started());
  ASSERT_TRUE(driver.wait_ready(10s)) << "the driver never answered";
  std::string error;
  const auto session = driver.create_session(ARVEL_GTK_WEBDRIVER_APP, &error);
  ASSERT_TRUE(session) << error;

  const auto value = driver.execute(
      *session,
      "return fetch('ipc://localhost/echo', {method: 'POST', body: 'driver'})"
      ".then(r => r.text())"
      ".then(t => [document.title, document.getElementById('greeting').textContent,"
      " typeof window.ipc.postMessage, location.href, t]);");
  ASSERT_TRUE(value) << "execute/sync failed";
  EXPECT_EQ(*value, Json::array({"arvel webdriver", "hello from the arvel scheme", "function",
                                 "arvel://localhost/", "echo:driver"}));
  EXPECT_TRUE(driver.delete_session(*session));
}

}  // namespace
}  // namespace arvel::testing
