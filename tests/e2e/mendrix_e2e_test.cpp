// The real `mendrix` on a display: its window, its page as WebDriver reads it, and closing it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

bool has_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

TEST(MendrixE2E, ShowsItsCentredWindowWithTheMissingAssetText) {
  PageSession session(ARVEL_MENDRIX);
  ARVEL_REQUIRE_SESSION(session);
  auto& driver = session.driver();

  const auto page = driver.execute(
      session.id(),
      "return [document.body.innerText.trim(), location.origin, document.contentType];");
  ASSERT_TRUE(page);
  EXPECT_EQ((*page)[0], "asset not found: index.html");
  EXPECT_EQ((*page)[1], "arvel://localhost");
  EXPECT_EQ((*page)[2], "text/plain");

  // The page is 1200 x 800 at scale 1; the menu bar sits above it, so the window is taller by
  // the bar's height. The window is centred on the screen (Xvfb has no panels, so the work area
  // is the whole screen).
  const auto inner =
      driver.execute(session.id(), "return [window.innerWidth, window.innerHeight];");
  ASSERT_TRUE(inner);
  EXPECT_EQ(*inner, Json::parse("[1200, 800]"));
  auto window = wait_for_window("Mendrix", 5s);
  ASSERT_TRUE(window);
  // The bar may reach the X server a moment after the window.
  for (int i = 0; i < 50 && window && window->height <= 800; ++i) {
    std::this_thread::sleep_for(100ms);
    window = wait_for_window("Mendrix", 1s);
  }
  ASSERT_TRUE(window);
  EXPECT_EQ(window->width, 1200u);
  EXPECT_GT(window->height, 800u);
  EXPECT_LT(window->height, 900u);
  const auto [screen_width, screen_height] = screen_size();
  EXPECT_EQ(window->x, (screen_width - 1200) / 2);
  // Centred as the content was placed: the bar added above it may move the frame by its height.
  EXPECT_GE(window->y, (screen_height - static_cast<int>(window->height)) / 2);
  EXPECT_LE(window->y, (screen_height - 800) / 2);

  // The bridge is there even on the error page; a command that changes the window is refused.
  const auto refused = driver.execute(session.id(), R"(
    return window.__ARVEL_INTERNALS__.invoke('plugin:window|set_title', { title: 'changed' })
      .then(() => 'resolved', (error) => error);
  )");
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, "Command plugin:window|set_title not allowed by ACL");
  const auto labels = driver.execute(
      session.id(),
      "return [window.isArvel, window.__ARVEL_INTERNALS__.metadata.currentWindow.label];");
  ASSERT_TRUE(labels);
  EXPECT_EQ(*labels, Json::parse(R"([true, "main"])"));
}

TEST(MendrixE2E, ClosingTheWindowEndsTheProcessWithStatusZero) {
  if (!has_display()) GTEST_SKIP() << "no DISPLAY";
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // the program and its web processes, ended together below
    execl(ARVEL_MENDRIX, ARVEL_MENDRIX, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  setpgid(pid, pid);
  // Whatever the outcome, nothing of the program outlives the test.
  struct GroupKiller {
    pid_t group;
    ~GroupKiller() { kill(-group, SIGKILL); }
  } killer{pid};
  const auto window = wait_for_window("Mendrix", 10s);
  if (!window) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(window) << "no window appeared";
  ASSERT_TRUE(request_close(window->id));

  int status = 0;
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(50ms);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "mendrix kept running after its window was closed";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace arvel::testing
