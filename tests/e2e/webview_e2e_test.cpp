// The webview commands in the real web view. Built twice: against the bridge test application,
// whose capability grants every webview command, and against `mendrix`, whose access list grants
// only the read-only queries.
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

// One WebDriver session on `program` for the whole suite.
class WebviewE2E : public PageSuite<> {
 protected:
  // Invokes a webview command from the page: its value, or {"error": text}.
  static Json invoke(const std::string& command, const Json& args = Json::object()) {
    return run("return window.__ARVEL_INTERNALS__.invoke('plugin:webview|" + command + "', " +
               args.dump() + ").then((v) => v, (error) => ({ error }));");
  }
};

#ifdef ARVEL_BRIDGE_APP

class WebviewBridgeE2E : public WebviewE2E {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }
};

TEST_F(WebviewBridgeE2E, ZoomChangesThePageAsThePageSeesIt) {
  const Json before = run("return [window.innerWidth, window.innerHeight];");
  ASSERT_TRUE(before.is_array());
  ASSERT_GT(before[0].get<int>(), 0);
  EXPECT_EQ(invoke("set_webview_zoom", {{"value", 2}}), Json());
  // The CSS viewport is measured in zoomed pixels: half as many at a zoom of 2.
  const Json zoomed = run("const before = " + before[0].dump() + ";\n" + R"(
    const start = Date.now();
    return new Promise((resolve) => {
      const poll = () => {
        if (window.innerWidth !== before || Date.now() - start > 3000) {
          resolve([window.innerWidth, window.innerHeight]);
        } else {
          setTimeout(poll, 20);
        }
      };
      poll();
    });
  )");
  EXPECT_NEAR(zoomed[0].get<double>(), before[0].get<double>() / 2, 1) << zoomed;
  EXPECT_NEAR(zoomed[1].get<double>(), before[1].get<double>() / 2, 1) << zoomed;

  EXPECT_EQ(invoke("set_webview_zoom", {{"value", 1}}), Json());
  const Json restored = run(R"(
    return new Promise((resolve) => setTimeout(() => resolve(window.innerWidth), 200));
  )");
  EXPECT_EQ(restored, before[0]);
}

TEST_F(WebviewBridgeE2E, TheMainWebViewAnswersItsQueries) {
  EXPECT_EQ(invoke("get_all_webviews"), Json::parse(R"([{"window_label":"main","label":"main"}])"));
  EXPECT_EQ(invoke("webview_size"), Json::parse(R"({"width":800,"height":600})"));
  EXPECT_EQ(invoke("webview_position", {{"label", "main"}}), Json::parse(R"({"x":0,"y":0})"));
  EXPECT_EQ(invoke("reparent", {{"window", "main"}}),
            Json({{"error", "cannot reparent when using a WebviewWindow"}}));
  EXPECT_EQ(
      invoke("create_webview", {{"label", "x"}}),
      Json({{"error",
             "This API requires the `unstable` feature flag of the framework to be enabled"}}));
}

TEST_F(WebviewBridgeE2E, WindowPrintOpensThePrintDialogThroughThePrintCommand) {
  // The page's print function travels as the command: it answers as the command does (null,
  // where the engine's own print answers undefined).
  EXPECT_EQ(run("return Promise.resolve(window.print()).then((answer) => [answer === null]);"),
            Json::parse("[true]"));
  // The command opened the system's print dialog; answering it the way a window manager would
  // closes it again.
  const auto dialog = wait_for_window("Print", 10s);
  ASSERT_TRUE(dialog) << "no print dialog appeared";
  EXPECT_TRUE(request_close(dialog->id));
  // The page goes on answering once the dialog is gone.
  EXPECT_EQ(invoke("webview_size"), Json::parse(R"({"width":800,"height":600})"));
}

TEST_F(WebviewBridgeE2E, CreateWebviewWindowOpensASecondWindowWhosePageCallsCommands) {
  EXPECT_EQ(
      invoke(
          "create_webview_window",
          {{"options",
            {{"label", "second"}, {"title", "Webview Second"}, {"width", 400}, {"height", 300}}}}),
      Json());
  auto window = wait_for_window("Webview Second", 10s);
  ASSERT_TRUE(window) << "no second window appeared";
  // The application menu's bar sits above the 400 x 300 content; it may reach the X server a
  // moment after the window.
  for (int i = 0; i < 50 && window && window->height <= 300; ++i) {
    std::this_thread::sleep_for(100ms);
    window = wait_for_window("Webview Second", 1s);
  }
  ASSERT_TRUE(window);
  EXPECT_EQ(window->width, 400u);
  EXPECT_GT(window->height, 300u);
  EXPECT_LT(window->height, 400u);

  const Json all = invoke("get_all_webviews");
  EXPECT_NE(
      std::find(all.begin(), all.end(), Json({{"window_label", "second"}, {"label", "second"}})),
      all.end())
      << all;
  EXPECT_EQ(invoke("create_webview_window", {{"options", {{"label", "second"}}}}),
            Json({{"error", "a window with label `second` already exists"}}));

  // The second page is a browsing context of the session: switch to it and call from there.
  const auto main_handle = webdriver("GET", "/window");
  ASSERT_TRUE(main_handle);
  const auto second = s_page->other_window_handle();
  ASSERT_TRUE(second);
  ASSERT_TRUE(webdriver("POST", "/window", {{"handle", *second}}));

  // Its page waits for its bridge, then asks for its own web view.
  const Json from_second = run(R"(
    return new Promise((resolve) => {
      const ready = () => window.__ARVEL_INTERNALS__ && document.readyState === 'complete';
      const go = () => {
        if (!ready()) return setTimeout(go, 20);
        const internals = window.__ARVEL_INTERNALS__;
        Promise.all([
          internals.metadata.currentWebview.label,
          internals.invoke('plugin:webview|webview_size'),
          internals.invoke('plugin:webview|set_webview_zoom', { value: 1.5 }),
        ]).then(resolve, (error) => resolve({ error }));
      };
      go();
    });
  )");
  EXPECT_EQ(from_second, Json::parse(R"(["second", {"width":400,"height":300}, null])"));
  EXPECT_TRUE(webdriver("POST", "/window", {{"handle", *main_handle}}));
  EXPECT_EQ(run("return window.__ARVEL_INTERNALS__.metadata.currentWebview.label;"), "main");
}

#endif  // ARVEL_BRIDGE_APP

#ifdef ARVEL_MENDRIX

class WebviewMendrixE2E : public WebviewE2E {
 protected:
  static void SetUpTestSuite() { start(ARVEL_MENDRIX); }
};

TEST_F(WebviewMendrixE2E, ReadOnlyQueriesAnswerAndSettersAreRefused) {
  EXPECT_EQ(invoke("get_all_webviews"), Json::parse(R"([{"window_label":"main","label":"main"}])"));
  EXPECT_EQ(invoke("webview_size"), Json::parse(R"({"width":1200,"height":800})"));
  EXPECT_EQ(invoke("webview_position"), Json::parse(R"({"x":0,"y":0})"));
  for (const char* command :
       {"set_webview_zoom", "set_webview_size", "set_webview_position", "set_webview_focus",
        "set_webview_auto_resize", "set_webview_background_color", "webview_close", "print",
        "reparent", "create_webview_window", "clear_all_browsing_data", "webview_hide"}) {
    EXPECT_EQ(
        invoke(command, {{"value", 2}}),
        Json({{"error", std::string("Command plugin:webview|") + command + " not allowed by ACL"}}))
        << command;
  }
}

#endif  // ARVEL_MENDRIX

}  // namespace
}  // namespace arvel::testing
