// The runtime on the real GTK shell: a window and web view created through the runtime, a page
// served from one custom scheme that POSTs to a second one and posts over the message channel,
// and a script evaluated through the web-view dispatcher whose effect comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/pending.h"
#include "runtime/platform/native_webview.h"
#include "runtime/runtime.h"
#include "runtime/shells/gtk/gtk_shell.h"
#include "tests/support/watchdog.h"

namespace arvel::runtime {
namespace {

using namespace std::chrono_literals;

constexpr const char* k_page = R"(<!doctype html><html><head><title>bridge</title><script>
  fetch('ipc://localhost/plugin%3Atest%7Cping', {
    method: 'POST', body: 'ping-body', headers: {'Content-Type': 'text/plain', 'Arvel-Test': 'yes'}
  }).then(r => r.text()).then(t => window.ipc.postMessage('fetched:' + t));
  window.ipc.postMessage('loaded');
</script></head><body>page</body></html>)";

platform::HttpResponse text_response(std::string type, std::string body) {
  platform::HttpResponse response;
  response.headers = {{"Content-Type", std::move(type)},
                      {"Access-Control-Allow-Origin", "arvel://localhost"}};
  response.body.assign(body.begin(), body.end());
  return response;
}

TEST(GtkRuntimeTest, PageTalksToTheRuntimeOverBothChannels) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";

  Runtime runtime(gtk::create_shell());
  std::vector<std::string> messages;
  platform::HttpRequest posted;

  auto window = PendingWindow::create({}, "main");
  auto webview = PendingWebview::create({}, "main");
  webview->attributes.url = "arvel://localhost/";
  webview->uri_scheme_protocols["arvel"] = [](const std::string& label, platform::HttpRequest,
                                              std::unique_ptr<platform::Responder> responder) {
    EXPECT_EQ(label, "main");
    responder->respond(text_response("text/html", k_page));
  };
  webview->uri_scheme_protocols["ipc"] = [&](const std::string&, platform::HttpRequest request,
                                             std::unique_ptr<platform::Responder> responder) {
    posted = request;
    // Answered later, from another thread, as a command running as a task would.
    std::thread([responder = std::move(responder)]() mutable {
      responder->respond(text_response("text/plain", "pong"));
    }).detach();
  };
  webview->ipc_handler = [&](DetachedWebview from, platform::HttpRequest request) {
    EXPECT_EQ(from.label, "main");
    messages.emplace_back(request.body.begin(), request.body.end());
  };
  window->webview = std::move(*webview);
  auto detached = runtime.handle().create_window(std::move(*window));
  ASSERT_TRUE(detached);

  auto pump_until = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      runtime.pump([](const RunEvent&) {});
      std::this_thread::sleep_for(2ms);
    }
    return done();
  };
  auto has = [&](const std::string& text) {
    return [&messages, text] {
      return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
  };

  ASSERT_TRUE(pump_until(has("loaded")));
  ASSERT_TRUE(pump_until(has("fetched:pong")));
  EXPECT_EQ(posted.method, "POST");
  EXPECT_EQ(posted.uri, "ipc://localhost/plugin%3Atest%7Cping");
  EXPECT_EQ(std::string(posted.body.begin(), posted.body.end()), "ping-body");
  EXPECT_EQ(posted.header("Arvel-Test"), "yes");

  ASSERT_TRUE(detached->webview->dispatcher.eval_script(
      "document.title = 'changed'; window.ipc.postMessage('evaluated:' + document.title)"));
  ASSERT_TRUE(pump_until(has("evaluated:changed")));
  EXPECT_EQ(*detached->dispatcher.get(&platform::NativeWindow::title), "");
  EXPECT_EQ(*detached->webview->dispatcher.get(&platform::NativeWebview::url),
            "arvel://localhost/");
}

// Cookies through the web-view dispatcher on the real store: a worker gets the answer that
// WebKit gives on a later turn of the loop; the main thread is refused at once rather than
// turning the loop inside the call.
TEST(GtkRuntimeTest, CookiesAnswerAWorkerAndRefuseToBlockTheMainThread) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
  const arvel::testing::Watchdog watchdog("cookie calls on the GTK shell");
  Runtime runtime(gtk::create_shell());
  auto window = PendingWindow::create({}, "main");
  auto webview = PendingWebview::create({}, "main");
  webview->attributes.url = "about:blank";
  window->webview = std::move(*webview);
  auto detached = runtime.handle().create_window(std::move(*window));
  ASSERT_TRUE(detached && detached->webview);
  const WebviewDispatch dispatcher = detached->webview->dispatcher;
  platform::Cookie cookie;
  cookie.name = "session";
  cookie.value = "abc";
  cookie.domain = "example.com";
  cookie.path = "/";

  auto on_main = dispatcher.cookies();
  ASSERT_FALSE(on_main);
  EXPECT_EQ(on_main.error().kind(), RuntimeError::Kind::WouldBlockMainThread);

  std::atomic<bool> done = false;
  RuntimeResult<std::vector<platform::Cookie>> found;
  std::thread worker([&] {
    EXPECT_TRUE(dispatcher.set_cookie(cookie));
    // The setter is posted and WebKit stores the cookie asynchronously: ask until it is there.
    for (int attempt = 0; attempt < 50; ++attempt) {
      found = dispatcher.cookies_for_url("https://example.com/");
      if (!found || !found->empty()) break;
    }
    done = true;
  });
  while (!done) {
    runtime.pump([](const RunEvent&) {});
    std::this_thread::sleep_for(2ms);
  }
  worker.join();
  ASSERT_TRUE(found) << found.error().message();
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].name, "session");
  EXPECT_EQ((*found)[0].value, "abc");
}

// A worker waiting for an operation on the main thread gets an error once the loop is gone,
// whether the loop ended or the runtime was destroyed before running the operation: the
// operation's post is dropped with its reply end, and a later post fails at once.
TEST(GtkRuntimeTest, AWorkerWaitingOnTheMainThreadIsAnsweredWhenTheLoopGoes) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
  const arvel::testing::Watchdog watchdog("a worker waiting on a loop that went away");

  enum class Ending { LoopEnds, RuntimeDestroyed };
  for (const Ending ending : {Ending::LoopEnds, Ending::RuntimeDestroyed}) {
    SCOPED_TRACE(ending == Ending::LoopEnds ? "the loop ends" : "the runtime is destroyed");
    auto runtime = std::make_unique<Runtime>(gtk::create_shell());
    auto window = runtime->handle().create_window(*PendingWindow::create({}, "main"));
    ASSERT_TRUE(window);
    std::atomic<bool> calling = false;
    std::optional<RuntimeResult<std::string>> title;
    std::thread worker;
    // Starts a worker that asks the main thread for the window's title, and lets its post land.
    auto start_worker = [&] {
      worker = std::thread([&, dispatcher = window->dispatcher] {
        calling = true;
        title = dispatcher.get(&platform::NativeWindow::title);
      });
      while (!calling) std::this_thread::yield();
      std::this_thread::sleep_for(100ms);
    };

    if (ending == Ending::LoopEnds) {
      ASSERT_TRUE(runtime->handle().request_exit(0));
      // The worker posts while the loop is deciding to exit, so the loop never runs its call.
      std::optional<int> code;
      while (!code) {
        code = runtime->pump([&](const RunEvent& event) {
          if (std::holds_alternative<run_events::ExitRequested>(event)) start_worker();
        });
      }
    } else {
      start_worker();  // the loop never turned
      runtime.reset();
    }
    worker.join();
    ASSERT_TRUE(title.has_value());
    ASSERT_FALSE(*title);
    EXPECT_TRUE(title->error().kind() == RuntimeError::Kind::FailedToReceiveMessage ||
                title->error().kind() == RuntimeError::Kind::FailedToSendMessage)
        << title->error().message();
    if (runtime) {
      auto after = runtime->handle().request_exit(0);
      ASSERT_FALSE(after);
      EXPECT_EQ(after.error().kind(), RuntimeError::Kind::FailedToSendMessage);
    }
  }
}

}  // namespace
}  // namespace arvel::runtime
