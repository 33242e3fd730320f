/*
 * Tests the headless web view inside a fixture loop that holds one window and one web context.
 * Custom-scheme requests go to the handlers in `custom_protocols`, which receive a `Responder`
 * they may answer on another thread or through the loop. `request` blocks until it gets the
 * answer, while `request_async` returns a future that the test settles by pumping. Further tests
 * cover the navigation gate and page-load events, drag and drop, page messages, closing together
 * with the window, bounds and reparenting.
 */
#include "runtime/shells/headless/headless_webview.h"

#include <gtest/gtest.h>

#include <thread>

#include "runtime/shells/headless/headless_shell.h"
#include "tests/runtime/shells/headless/event_recorder.h"

namespace arvel::runtime::headless {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using platform::Responder;
using Strings = std::vector<std::string>;

// Copies the bytes one char each, so bodies can be compared as text.
std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

platform::WebviewAttributes at(std::string url) {
  platform::WebviewAttributes attributes;
  attributes.url = std::move(url);
  return attributes;
}

// A loop with one window; `make` builds a web view in it.
class HeadlessWebviewTest : public ::testing::Test {
 protected:
  // Downcasts to HeadlessWebview to reach calls such as request, drop_files and post_message.
  std::shared_ptr<HeadlessWebview> make(platform::WebviewAttributes attributes = {},
                                        platform::WebviewHandlers handlers = {},
                                        bool as_child = false) {
    auto webview = loop->create_webview(*window, *context, std::move(attributes),
                                        std::move(handlers), as_child);
    EXPECT_TRUE(webview);
    return std::dynamic_pointer_cast<HeadlessWebview>(*webview);
  }
  void pump() {
    loop->pump([](platform::ShellEvent, platform::ControlFlow&) {});
  }

  // Members are initialized in declaration order, so the loop exists before the window and context
  // are created from it.
  std::unique_ptr<HeadlessShell> loop = HeadlessShell::create();
  std::shared_ptr<platform::NativeWindow> window = *loop->create_window({});
  std::shared_ptr<platform::NativeWebContext> context =
      loop->create_web_context(std::string("/data"), false);
};

TEST_F(HeadlessWebviewTest, CustomSchemeRequestIsAnsweredFromAnotherThread) {
  std::string seen_uri;
  std::vector<std::jthread> workers;
  platform::WebviewAttributes attributes;
  // The handler only records the URI and hands the responder to a worker thread. The worker
  // answers with the body reversed, so "abc" coming back as "cba" shows that the body reached the
  // handler and the answer crossed threads.
  attributes.custom_protocols["app"] = [&](HttpRequest request, std::unique_ptr<Responder> r) {
    seen_uri = request.uri;
    workers.emplace_back([r = std::move(r), body = text(request.body)]() mutable {
      HttpResponse response;
      response.headers = {{"Content-Type", "text/plain"}};
      response.body.assign(body.rbegin(), body.rend());
      r->respond(std::move(response));
    });
  };
  auto webview = make(std::move(attributes));

  HttpRequest request;
  request.method = "POST";
  request.body = {'a', 'b', 'c'};
  // The scheme is written in upper case, yet the "app" handler is still chosen, and it receives
  // the URI unchanged.
  auto response = webview->request("APP://localhost/x?y", request);
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(seen_uri, "APP://localhost/x?y");
  // The status is 200 even though the handler set no status.
  EXPECT_EQ(response->status, 200);
  // The header is stored as "Content-Type" and found as "content-type", so the lookup ignores
  // case.
  EXPECT_EQ(response->header("content-type"), "text/plain");
  EXPECT_EQ(text(response->body), "cba");

  // A scheme nobody serves fails like a network error.
  EXPECT_EQ(webview->request("other://x", {}).error(), "no handler for the URL scheme \"other\"");
}

TEST_F(HeadlessWebviewTest, AnswerThatNeedsTheLoopArrivesWhileTheTestPumps) {
  // The responder is answered through the loop, as a command that reads window state would.
  auto proxy = loop->create_proxy();
  // Carries the responder to the loop, so the loop's handler is the one that answers it.
  struct Answer : platform::UserPayload {
    std::unique_ptr<Responder> responder;
  };
  std::jthread worker;
  platform::WebviewAttributes attributes;
  attributes.custom_protocols["ipc"] = [&](HttpRequest, std::unique_ptr<Responder> r) {
    worker = std::jthread([proxy, r = std::move(r)]() mutable {
      auto answer = std::make_unique<Answer>();
      answer->responder = std::move(r);
      proxy->send(std::move(answer));
    });
  };
  auto webview = make(std::move(attributes));

  auto future = webview->request_async("ipc://localhost/cmd", {});
  const auto handler = [](platform::ShellEvent event, platform::ControlFlow&) {
    if (auto* user = std::get_if<platform::shell_event::UserEvent>(&event)) {
      HttpResponse ok;
      ok.status = 204;
      static_cast<Answer&>(*user->payload).responder->respond(ok);
    }
  };
  // The future becomes ready only after a pump delivers the Answer payload and the handler
  // responds. Waiting without pumping would never see it ready.
  while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    loop->pump(handler);
  }
  EXPECT_EQ(future.get()->status, 204);
}

TEST_F(HeadlessWebviewTest, UnansweredResponderGivesAnEmpty500OrATimeout) {
  std::unique_ptr<Responder> kept;
  platform::WebviewAttributes attributes;
  // "drop" destroys the responder without answering, and "keep" holds it past the request's
  // timeout.
  attributes.custom_protocols["drop"] = [](HttpRequest, std::unique_ptr<Responder>) {};
  attributes.custom_protocols["keep"] = [&](HttpRequest, std::unique_ptr<Responder> r) {
    kept = std::move(r);
  };
  attributes.custom_protocols["twice"] = [](HttpRequest, std::unique_ptr<Responder> r) {
    HttpResponse first;
    first.status = 201;
    r->respond(first);
    r->respond(HttpResponse{});  // the first answer stands
  };
  auto webview = make(std::move(attributes));

  auto dropped = webview->request("drop://x", {});
  ASSERT_TRUE(dropped);
  // A responder dropped without an answer yields status 500 with no headers and no body.
  EXPECT_EQ(dropped->status, 500);
  EXPECT_TRUE(dropped->headers.empty());
  EXPECT_TRUE(dropped->body.empty());

  // The timeout given to request appears in the error text as milliseconds.
  EXPECT_EQ(webview->request("keep://x", {}, std::chrono::milliseconds(10)).error(),
            "no response within 10 ms");
  EXPECT_EQ(webview->request("twice://x", {})->status, 201);
}

TEST_F(HeadlessWebviewTest, NavigationGateDecidesAndPageLoadsFollowOnTheNextPass) {
  Strings log;
  platform::WebviewHandlers handlers;
  handlers.navigation = [&](const std::string& url) {
    log.push_back("ask " + url);
    // Any URL containing "denied" is refused, which makes navigate return false for it.
    return url.find("denied") == std::string::npos;
  };
  handlers.page_load = [&](platform::PageLoadEvent event, const std::string& url) {
    log.push_back((event == platform::PageLoadEvent::Started ? "started " : "finished ") + url);
  };
  auto webview = make(at("app://localhost/"), std::move(handlers));
  EXPECT_EQ(webview->url(), "app://localhost/");
  // The gate is asked during creation, but the page-load events arrive only on the next pump.
  EXPECT_EQ(log, (Strings{"ask app://localhost/"}));
  pump();
  EXPECT_EQ(log, (Strings{"ask app://localhost/", "started app://localhost/",
                          "finished app://localhost/"}));

  log.clear();
  // Both navigate and load_url consult the gate, as the log shows.
  EXPECT_FALSE(webview->navigate("https://denied.example/"));
  ASSERT_TRUE(webview->load_url("https://allowed.example/"));
  // The URL changes as soon as load_url returns, before the page-load events arrive.
  EXPECT_EQ(webview->url(), "https://allowed.example/");
  pump();
  EXPECT_EQ(log,
            (Strings{"ask https://denied.example/", "ask https://allowed.example/",
                     "started https://allowed.example/", "finished https://allowed.example/"}));
}

TEST_F(HeadlessWebviewTest, DragAndDropReachesTheHandlerOnlyWhenEnabled) {
  // Runs the same drop with drag and drop enabled and disabled; the handler should only be called
  // when it is enabled.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    Strings seen;
    platform::WebviewHandlers handlers;
    handlers.drag_drop = [&](platform::DragDropEvent event) {
      seen.push_back(std::visit(
          [](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // A Drop is described by its first path.
            if constexpr (std::is_same_v<E, platform::drag_drop::Drop>) return "drop " + e.paths[0];
            if constexpr (std::is_same_v<E, platform::drag_drop::Enter>)
              return std::string("enter");
            if constexpr (std::is_same_v<E, platform::drag_drop::Over>) return std::string("over");
            return std::string("leave");
          },
          event));
      return true;
    };
    platform::WebviewAttributes attributes;
    attributes.drag_drop = enabled;
    auto webview = make(std::move(attributes), std::move(handlers));
    // drop_files reports whether the handler was reached. When enabled, one drop yields enter,
    // over and drop in that order, with no leave.
    EXPECT_EQ(webview->drop_files({"/tmp/a.txt"}, {3, 4}), enabled);
    const Strings expected = enabled ? Strings{"enter", "over", "drop /tmp/a.txt"} : Strings{};
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(HeadlessWebviewTest, PageMessagesCarryThePageUrlAndStopWithTheWindow) {
  std::vector<HttpRequest> messages;
  platform::WebviewHandlers handlers;
  handlers.ipc = [&](HttpRequest request) { messages.push_back(std::move(request)); };
  auto webview = make(at("arvel://localhost/index.html"), std::move(handlers));

  // The ipc handler runs before post_message returns, so the message is already recorded on the
  // next line.
  EXPECT_TRUE(webview->post_message(R"({"cmd":"x"})"));
  ASSERT_EQ(messages.size(), 1u);
  // The message carries the page's URL as its URI.
  EXPECT_EQ(messages[0].uri, "arvel://localhost/index.html");
  EXPECT_EQ(text(messages[0].body), R"({"cmd":"x"})");

  // Closing the window closes its web views. After that, both post_message and request fail and
  // the ipc handler is not called.
  window->close();
  EXPECT_TRUE(webview->is_closed());
  EXPECT_FALSE(webview->post_message("late"));
  EXPECT_FALSE(webview->request("arvel://localhost/", {}));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(HeadlessWebviewTest, ContentFollowsTheWindowAndChildKeepsItsBounds) {
  auto content = make();
  // The child's bounds are given in physical units, while the window's size below is set in
  // logical units.
  const Rect child_bounds{Position{PhysicalPosition<std::int32_t>{10, 20}},
                          Size{PhysicalSize<std::uint32_t>{300, 200}}};
  platform::WebviewAttributes attributes;
  attributes.bounds = child_bounds;
  auto child = make(std::move(attributes), {}, true);

  window->set_inner_size(Size{LogicalSize{1000, 700}});
  const Rect content_area{Position{LogicalPosition{0, 0}}, Size{LogicalSize{1000, 700}}};
  const Rect child_area{Position{LogicalPosition{10, 20}}, Size{LogicalSize{300, 200}}};
  // The content view fills the window's inner area. The child's physical position 10,20 and size
  // 300x200 come back as the same numbers in logical units.
  EXPECT_EQ(content->bounds(), content_area);
  EXPECT_EQ(child->bounds(), child_area);
  // A content web view cannot be placed by hand; a child can.
  ASSERT_TRUE(content->set_bounds(child_bounds));
  // set_bounds on the content view succeeds but changes nothing: its width stays at the window's
  // 1000.
  EXPECT_EQ(std::get<LogicalSize>(content->bounds()->size.value).width, 1000);

  // Reparenting moves the web view into the other window's list.
  auto other = *loop->create_window({});
  ASSERT_TRUE(child->reparent(*other));
  EXPECT_EQ(child->window().get(), other.get());
  // After the move, each window's list holds one web view: the first keeps the content view and
  // the other holds the child.
  EXPECT_EQ(std::dynamic_pointer_cast<HeadlessWindow>(window)->webviews().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<HeadlessWindow>(other)->webviews().size(), 1u);
}

}  // namespace
}  // namespace arvel::runtime::headless
