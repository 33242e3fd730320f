#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "runtime/platform/app_chrome.h"
#include "runtime/platform/native_webview.h"
#include "runtime/runtime_context.h"
#include "runtime/window_creation.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/watchdog.h"
#include "utils/log.h"

namespace arvel::runtime::testing {
namespace {

using platform::Monitor;
using platform::NativeWindow;
using platform::WindowFlag;

using RuntimeTest = RuntimeFixture;

TEST_F(RuntimeTest, GetterOnTheMainThreadAnswersInline) {
  pump();  // ready
  DetachedWindow window = create_window("main");
  // Created inline on the main thread, so the window exists and the getter needs no loop turn.
  auto title = window.dispatcher.get(&NativeWindow::title);
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, "test");
  auto size = window.dispatcher.inner_size();
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (PhysicalSize<std::uint32_t>{800, 600}));
  EXPECT_EQ(events_of<run_events::Ready>().size(), 1u);
}

TEST_F(RuntimeTest, GetterFromAWorkerWaitsForTheMainThread) {
  pump();
  DetachedWindow window = create_window("main");
  std::atomic<bool> done = false;
  RuntimeResult<std::string> title = std::unexpected(RuntimeError(RuntimeError::Kind::CreateWindow));
  std::thread worker([&] {
    (void)window.dispatcher.set(&NativeWindow::set_title, std::string("from a worker"));
    title = window.dispatcher.get(&NativeWindow::title);
    done = true;
  });
  pump_until([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, "from a worker");
}

// A typed call runs on the main thread whichever thread makes it, and brings its value back; a
// shell's failure comes back in the shell's own words.
TEST_F(RuntimeTest, CallsRunOnTheMainThreadAndKeepTheShellsErrorText) {
  pump();
  DetachedWindow window = create_window("main");
  const WebviewDispatch& webview = window.webview->dispatcher;
  const std::string expected_text = "the shell said no";
  for (const bool from_worker : {false, true}) {
    SCOPED_TRACE(from_worker ? "from a worker" : "on the main thread");
    RuntimeResult<std::thread::id> ran_on = std::unexpected(RuntimeError(RuntimeError::Kind::Json));
    RuntimeResult<int> refused;
    std::atomic<bool> done = false;
    auto calls = [&] {
      ran_on = window.dispatcher.call([](WindowAccess&) { return std::this_thread::get_id(); });
      refused = webview.call([&](WebviewAccess&) -> std::expected<int, std::string> {
        return std::unexpected(expected_text);
      });
      done = true;
    };
    if (from_worker) {
      std::thread worker(calls);
      pump_until([&] { return done.load(); });
      worker.join();
    } else {
      calls();
    }
    ASSERT_TRUE(ran_on);
    EXPECT_EQ(*ran_on, runtime().context()->main_thread_id());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), RuntimeError::Kind::Shell);
    EXPECT_EQ(refused.error().message(), expected_text);
  }
}

// The cookie store and the data stores answer on a later turn of the loop. A worker waits for
// the answer; the main thread, whose loop has to give it, is refused at once instead of waiting
// for ever or turning the loop inside the call.
TEST_F(RuntimeTest, AsynchronousStoresAnswerWorkersAndRefuseToBlockTheMainThread) {
  const arvel::testing::Watchdog watchdog("calls to the asynchronous stores");
  headless::HeadlessOptions options;
  options.data_stores = {platform::DataStoreIdentifier{}};
  start(options);
  pump();
  DetachedWindow window = create_window("main");
  const WebviewDispatch& webview = window.webview->dispatcher;
  platform::Cookie cookie;
  cookie.name = "session";
  cookie.value = "abc";
  cookie.domain = "example.com";

  for (const bool from_worker : {false, true}) {
    SCOPED_TRACE(from_worker ? "from a worker" : "on the main thread");
    RuntimeResult<std::vector<platform::Cookie>> all, for_url, unreadable;
    RuntimeResult<std::vector<platform::DataStoreIdentifier>> stores;
    std::atomic<bool> done = false;
    auto calls = [&] {
      EXPECT_TRUE(webview.set_cookie(cookie));
      all = webview.cookies();
      for_url = webview.cookies_for_url("https://example.com/");
      unreadable = webview.cookies_for_url("no url");
      stores = handle().fetch_data_store_identifiers();
      done = true;
    };
    if (from_worker) {
      std::thread worker(calls);
      pump_until([&] { return done.load(); });
      worker.join();
      ASSERT_TRUE(all && for_url && stores);
      EXPECT_EQ(*all, std::vector<platform::Cookie>{cookie});
      EXPECT_EQ(*for_url, std::vector<platform::Cookie>{cookie});
      EXPECT_EQ(stores->size(), 1u);
      ASSERT_FALSE(unreadable);
      EXPECT_EQ(unreadable.error().message(), Url::parse("no url").error().message());
    } else {
      calls();
      for (const auto* refused : {&all, &for_url, &unreadable}) {
        ASSERT_FALSE(*refused);
        EXPECT_EQ(refused->error().kind(), RuntimeError::Kind::WouldBlockMainThread);
      }
      ASSERT_FALSE(stores);
      EXPECT_EQ(stores.error().message(),
                "cannot wait on the main thread for an answer the event loop gives later; make "
                "this call from another thread");
      pump();  // the store's late answers go nowhere
    }
  }
}

// The windows map and the shell belong to the main thread; using them elsewhere stops the
// program in every build, not only where assertions are compiled in.
TEST_F(RuntimeTest, MainThreadStateUsedElsewhereStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto context = runtime().context();
  EXPECT_EXIT(std::thread([&] { (void)context->windows(); }).join(), ::testing::ExitedWithCode(101),
              "the windows map is used on the main thread only");
  EXPECT_EXIT(std::thread([&] { (void)context->shell(); }).join(), ::testing::ExitedWithCode(101),
              "the shell is used on the main thread only");
}

TEST_F(RuntimeTest, GetterOnAClosedWindowFailsToReceive) {
  pump();
  DetachedWindow window = create_window("main");
  DetachedWindow other = create_window("other");  // keeps the loop from exiting
  ASSERT_TRUE(window.dispatcher.close());
  pump();
  auto visible = window.dispatcher.get(&NativeWindow::flag, WindowFlag::Visible);
  ASSERT_FALSE(visible);
  EXPECT_EQ(visible.error().kind(), RuntimeError::Kind::FailedToReceiveMessage);
  EXPECT_EQ(visible.error().message(), "failed to receive message from webview");
  EXPECT_TRUE(other.dispatcher.get(&NativeWindow::flag, WindowFlag::Visible));
}

TEST_F(RuntimeTest, CloseRequestPreventedOnlyByAListenerThatAnswersInTime) {
  pump();
  DetachedWindow keep = create_window("keep");
  DetachedWindow late = create_window("late");
  PreventSender late_signal;
  keep.dispatcher.on_window_event([](const WindowEvent& event) {
    if (auto* close = std::get_if<window_events::CloseRequested>(&event)) close->signal->send(true);
  });
  late.dispatcher.on_window_event([&](const WindowEvent& event) {
    if (auto* close = std::get_if<window_events::CloseRequested>(&event)) late_signal = close->signal;
  });
  pump();  // the listeners are added by posted messages

  ASSERT_TRUE(keep.dispatcher.close());
  ASSERT_TRUE(late.dispatcher.close());
  pump();
  ASSERT_TRUE(late_signal);
  late_signal->send(true);  // after the listeners returned: too late
  pump();

  EXPECT_TRUE(keep.dispatcher.get(&NativeWindow::flag, WindowFlag::Visible));
  EXPECT_FALSE(late.dispatcher.get(&NativeWindow::flag, WindowFlag::Visible));
  // Both close requests reached the application callback with the window's label.
  int close_requests = 0;
  for (const auto& e : events_of<run_events::WindowEvent>()) {
    if (std::holds_alternative<window_events::CloseRequested>(e.event)) ++close_requests;
  }
  EXPECT_EQ(close_requests, 2);
}

TEST_F(RuntimeTest, DestroyingTheLastWindowRequestsExitWhichMayBePrevented) {
  pump();
  DetachedWindow window = create_window("main");
  on_event = [](const RunEvent& event) {
    if (auto* exit = std::get_if<run_events::ExitRequested>(&event)) exit->signal->send(true);
  };
  ASSERT_TRUE(window.dispatcher.destroy());
  pump();
  pump();
  const auto requests = events_of<run_events::ExitRequested>();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, std::nullopt);
  EXPECT_FALSE(pump().has_value());  // prevented: the loop runs on with no windows
  EXPECT_TRUE(events_of<run_events::Exit>().empty());

  // Without prevention the loop ends with status 0 after the exit event.
  on_event = nullptr;
  DetachedWindow second = create_window("second");
  ASSERT_TRUE(second.dispatcher.destroy());
  std::optional<int> code;
  for (int i = 0; i < 5 && !code; ++i) code = pump();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(events_of<run_events::Exit>().size(), 1u);
}

TEST_F(RuntimeTest, RequestExitCarriesItsCode) {
  pump();
  ASSERT_TRUE(handle().request_exit(3));
  std::optional<int> code;
  for (int i = 0; i < 5 && !code; ++i) code = pump();
  const auto requests = events_of<run_events::ExitRequested>();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, 3);
  EXPECT_EQ(code, 3);
  // Posting after the loop ended fails.
  auto after = handle().request_exit(0);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().message(), "failed to send message to the webview");
}

TEST_F(RuntimeTest, AutoResizedChildFollowsTheWindow) {
  pump();
  DetachedWindow window = create_window("main", /*with_webview=*/false);
  WebviewAttributes attributes;
  attributes.bounds = Rect{Position{LogicalPosition{400, 0}}, Size{LogicalSize{400, 600}}};
  attributes.auto_resize = true;
  auto child = window.dispatcher.create_webview(pending_webview("child", attributes));
  ASSERT_TRUE(child);
  // Rates (0.5, 0, 0.5, 1) of an 800 x 600 window.
  auto native = loop().windows().front();
  native->simulate_resize({1000, 800});
  pump();
  auto bounds = child->dispatcher.bounds();
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->position.to_logical(1.0), (LogicalPosition{500, 0}));
  EXPECT_EQ(bounds->size.to_logical(1.0), (LogicalSize{500, 800}));
}

TEST_F(RuntimeTest, CentresAndKeepsWindowsInsideTheWorkArea) {
  Monitor monitor;
  monitor.size = {1440, 900};
  monitor.work_area = {{0, 25}, {1440, 875}};
  EXPECT_EQ(calculate_window_center_position({800, 600}, monitor),
            (PhysicalPosition<std::int32_t>{320, 162}));

  headless::HeadlessOptions options;
  options.monitors = {monitor};
  start(options);
  pump();

  PendingWindow centred = pending_window("centred");
  centred.center = true;
  auto a = handle().create_window(std::move(centred));
  ASSERT_TRUE(a);
  EXPECT_EQ(*a->dispatcher.get(&NativeWindow::outer_position),
            (PhysicalPosition<std::int32_t>{320, 162}));

  PendingWindow big = pending_window("big", {2000, 1500});
  big.attributes.inner_size = Size{PhysicalSize<std::uint32_t>{2000, 1500}};
  big.prevent_overflow = Size{PhysicalSize<std::uint32_t>{40, 50}};
  auto b = handle().create_window(std::move(big));
  ASSERT_TRUE(b);
  EXPECT_EQ(*b->dispatcher.inner_size(), (PhysicalSize<std::uint32_t>{1400, 825}));
}

TEST_F(RuntimeTest, WebViewsOfOneDataDirectoryShareAWebContext) {
  pump();
  DetachedWindow window = create_window("main", false);
  WebviewAttributes attributes;
  attributes.data_directory = "/tmp/arvel-shared";
  attributes.bounds = Rect{};
  auto a = window.dispatcher.create_webview(pending_webview("a", attributes));
  auto b = window.dispatcher.create_webview(pending_webview("b", attributes));
  ASSERT_TRUE(a && b);
  auto& store = *runtime().context()->web_context_store();
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(store.labels(attributes.data_directory), (std::set<std::string>{"a", "b"}));
  auto natives = loop().windows().front()->webviews();
  ASSERT_EQ(natives.size(), 2u);
  EXPECT_EQ(natives[0]->context(), natives[1]->context());

  ASSERT_TRUE(a->dispatcher.close());
  EXPECT_EQ(store.labels(attributes.data_directory), (std::set<std::string>{"b"}));
  ASSERT_TRUE(b->dispatcher.close());
  EXPECT_EQ(store.size(), 0u);
}

TEST_F(RuntimeTest, ProxyUrlSchemes) {
  pump();
  auto sink = log::CapturingSink::install();
  DetachedWindow window = create_window("main", false);
  WebviewAttributes ftp;
  ftp.proxy_url = *Url::parse("ftp://proxy.local:21");
  ftp.bounds = Rect{};
  (void)window.dispatcher.create_webview(pending_webview("ftp", ftp));
  sink->uninstall();
  // The creation failed on the main thread and was logged; no web view came to exist.
  EXPECT_TRUE(sink->contains(log::Level::Error, "failed to create webview: Invalid proxy url"));
  EXPECT_TRUE(loop().windows().front()->webviews().empty());

  WebviewAttributes http;
  http.proxy_url = *Url::parse("http://proxy.local");
  http.bounds = Rect{};
  ASSERT_TRUE(window.dispatcher.create_webview(pending_webview("http", http)));
  auto natives = loop().windows().front()->webviews();
  ASSERT_EQ(natives.size(), 1u);
  ASSERT_TRUE(natives[0]->attributes().proxy);
  EXPECT_EQ(natives[0]->attributes().proxy->kind, platform::ProxyEndpoint::Kind::Http);
  EXPECT_EQ(natives[0]->attributes().proxy->host, "proxy.local");
  EXPECT_EQ(natives[0]->attributes().proxy->port, "");
}

TEST_F(RuntimeTest, WindowEventsReachListenersAndTheApplication) {
  pump();
  DetachedWindow window = create_window("main");
  std::vector<WindowEvent> seen;
  window.dispatcher.on_window_event([&](const WindowEvent& e) { seen.push_back(e); });
  pump();
  auto native = loop().windows().front();
  native->simulate_resize({1000, 700});
  native->simulate_move({10, 20});
  pump();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(std::get<window_events::Resized>(seen[0]).size, (PhysicalSize<std::uint32_t>{1000, 700}));
  EXPECT_EQ(std::get<window_events::Moved>(seen[1]).position, (PhysicalPosition<std::int32_t>{10, 20}));
  const auto app_events = events_of<run_events::WindowEvent>();
  ASSERT_FALSE(app_events.empty());
  EXPECT_EQ(app_events.front().label, "main");
}

// Listeners are the program's code: run with no lock of the runtime held, they may create
// windows and add listeners from inside a call, and one that throws is logged while the others
// and the loop go on.
TEST_F(RuntimeTest, WindowListenersMayThrowCreateWindowsAndListen) {
  const arvel::testing::Watchdog watchdog("window listeners that call back into the runtime");
  auto sink = log::CapturingSink::install();
  pump();
  DetachedWindow window = create_window("main");
  std::vector<std::string> seen;
  std::optional<DetachedWindow> opened;
  window.dispatcher.on_window_event([](const WindowEvent&) { throw std::runtime_error("boom"); });
  window.dispatcher.on_window_event([&](const WindowEvent& e) {
    if (std::holds_alternative<window_events::CloseRequested>(e)) {
      seen.push_back("close requested");
      std::get<window_events::CloseRequested>(e).signal->send(true);
      return;
    }
    if (!std::holds_alternative<window_events::Resized>(e) || opened) return;
    seen.push_back("resized");
    opened = create_window("from-listener");
    window.dispatcher.on_window_event([&](const WindowEvent& later) {
      if (std::holds_alternative<window_events::CloseRequested>(later)) seen.push_back("added");
    });
  });
  pump();
  loop().windows().front()->simulate_resize({1000, 700});
  pump();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->dispatcher.get(&NativeWindow::title));  // it exists
  EXPECT_EQ(seen, (std::vector<std::string>{"resized"}));

  // The close request reaches the listener after the thrower, which keeps the window open.
  ASSERT_TRUE(window.dispatcher.close());
  pump();
  pump();
  sink->uninstall();
  EXPECT_EQ(seen, (std::vector<std::string>{"resized", "close requested", "added"}));
  EXPECT_TRUE(window.dispatcher.get(&NativeWindow::flag, WindowFlag::Visible));
  EXPECT_TRUE(sink->contains(log::Level::Error, "a window listener threw: boom"));
}

// The handlers a web view calls from the shell's callbacks (under the toolkit's C frames on the
// real shell) may throw: each failure is logged and answered the safe way, and the web view goes
// on working.
TEST_F(RuntimeTest, WebviewHandlersThatThrowAreAnsweredSafely) {
  auto sink = log::CapturingSink::install();
  pump();
  int throws = 0;
  auto boom = [&throws] {
    ++throws;
    throw std::runtime_error("handler failed");
  };
  PendingWindow pending = pending_window("main");
  PendingWebview webview = pending_webview("main");
  webview.uri_scheme_protocols["app"] = [&](const std::string&, platform::HttpRequest,
                                            std::unique_ptr<platform::Responder>) { boom(); };
  webview.navigation_handler = [&](const Url& url) {
    if (url.as_str().ends_with("/bad")) boom();
    return true;
  };
  webview.on_page_load_handler = [&](const Url&, platform::PageLoadEvent) { boom(); };
  webview.new_window_handler = [&](const Url&) -> NewWindowResponse {
    boom();
    return {};
  };
  webview.ipc_handler = [&](DetachedWebview, platform::HttpRequest) { boom(); };
  webview.document_title_changed_handler = [&](const std::string&) { boom(); };
  pending.webview = std::move(webview);
  ASSERT_TRUE(handle().create_window(std::move(pending)));
  auto native = loop().windows().front()->webviews().front();

  // A scheme handler that throws has dropped its responder: the page gets an error status.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto answer = native->request("app://localhost/", {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
  }
  EXPECT_FALSE(native->navigate("app://localhost/bad"));  // refused
  EXPECT_TRUE(native->navigate("app://localhost/good"));
  EXPECT_EQ(native->open_new_window("app://localhost/popup").kind,
            platform::NewWindowResponse::Kind::Deny);
  EXPECT_TRUE(native->post_message("hello"));
  native->set_document_title("title");
  pump();  // the page load of the allowed navigation
  EXPECT_FALSE(pump().has_value());
  sink->uninstall();
  EXPECT_GE(throws, 7);  // two requests, a navigation, page loads, a window, a message, a title
  for (const char* what : {"the handler of the URI scheme app threw: handler failed",
                           "the navigation handler threw: handler failed",
                           "the page-load handler threw: handler failed",
                           "the new-window handler threw: handler failed",
                           "the message channel handler threw: handler failed",
                           "the document-title handler threw: handler failed"}) {
    EXPECT_TRUE(sink->contains(log::Level::Error, what)) << what;
  }
}

TEST_F(RuntimeTest, BadgeCountIsShownAndCleared) {
  pump();
  DetachedWindow window = create_window("main");
  auto set_count = [&](std::optional<std::int64_t> count) {
    return window.dispatcher.post(
        [count](WindowAccess& w) { w.shell.chrome().set_badge_count(count); });
  };
  ASSERT_TRUE(set_count(12));
  EXPECT_EQ(loop().dock().badge_count, 12);
  EXPECT_EQ(loop().dock().badge_label, "12");
  ASSERT_TRUE(set_count(std::nullopt));
  EXPECT_EQ(loop().dock().badge_count, std::nullopt);
  EXPECT_EQ(loop().dock().badge_label, std::nullopt);
}

TEST(Labels, FollowTheLabelRule) {
  for (const char* label : {"main", "settings/about", "a:b_c-d", "", "fenêtre", "окно1", "窓"}) {
    EXPECT_TRUE(is_label_valid(label)) << label;
  }
  // Ill-formed UTF-8 is refused even where it would decode to an allowed character: an overlong
  // "A", a surrogate, a value above U+10FFFF.
  for (const char* label : {"has space", "full.stop", "tab\t", "emoji😀", "\xff", "\xc1\x81",
                            "a\xe0\x81\x81", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    EXPECT_FALSE(is_label_valid(label)) << label;
  }
  auto refused = PendingWindow::create({}, "has space");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
}

// A page's request for a new window that the framework answers with a window: one built on the
// main thread is there at once; one built from another thread is created by a message queued
// before the answer, so the request is denied and the page opens in that window on the loop's
// next turn: the main thread never waits for a window. A window that never comes is logged.
TEST_F(RuntimeTest, ANewWindowRequestNeverWaitsForTheWindowItNames) {
  pump();
  enum class Built { OnTheMainThread, FromAWorker, Never };
  Built built = Built::OnTheMainThread;
  int count = 0;
  PendingWebview opener = pending_webview("opener");
  opener.new_window_handler = [&](const Url&) {
    const std::string label = "popup" + std::to_string(++count);
    auto create = [&] {
      PendingWindow popup = pending_window(label);
      popup.webview = pending_webview(label);
      return handle().create_window(std::move(popup))->id;
    };
    WindowId id = 1000;
    if (built == Built::OnTheMainThread) id = create();
    if (built == Built::FromAWorker) std::thread([&] { id = create(); }).join();
    return NewWindowResponse{NewWindowResponse::Kind::Create, id};
  };
  PendingWindow window = pending_window("opener");
  window.webview = std::move(opener);
  ASSERT_TRUE(handle().create_window(std::move(window)));
  auto page = loop().windows().front()->webviews().front();
  auto popup_page = [&] { return loop().windows().back()->webviews().front(); };
  using Kind = platform::NewWindowResponse::Kind;

  const auto at_once = page->open_new_window("arvel://localhost/one.html");
  ASSERT_EQ(at_once.kind, Kind::Existing);
  EXPECT_EQ(at_once.existing, popup_page());

  built = Built::FromAWorker;
  EXPECT_EQ(page->open_new_window("arvel://localhost/two.html").kind, Kind::Deny);
  pump();
  ASSERT_EQ(loop().windows().size(), 3u);
  EXPECT_EQ(popup_page()->url(), "arvel://localhost/two.html");

  built = Built::Never;
  auto sink = log::CapturingSink::install();
  EXPECT_EQ(page->open_new_window("arvel://localhost/three.html").kind, Kind::Deny);
  pump();
  sink->uninstall();
  EXPECT_EQ(loop().windows().size(), 3u);
  EXPECT_TRUE(
      sink->contains(log::Level::Error, "window 1000 for a new-window request does not exist"));
}

}  // namespace
}  // namespace arvel::runtime::testing
