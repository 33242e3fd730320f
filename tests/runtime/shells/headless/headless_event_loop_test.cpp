/*
 * Tests the headless shell's event loop through its public calls: the order of events in one pump
 * pass, exit, proxies sent from other threads, application hide and show, theme resolution,
 * data-store callbacks and injected failures. Most tests drive the loop with `Recorder::pump` and
 * compare the described events of a single pass. `run_return` is used where another thread must
 * wake a waiting loop.
 */
#include "runtime/shells/headless/headless_shell.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/runtime/shells/headless/event_recorder.h"

namespace arvel::runtime::headless {
namespace {

using testing::NumberPayload;
using testing::Recorder;
using Strings = std::vector<std::string>;

// Each number comes back through `describe` as "user n", so delivery order can be read from the
// recorded strings.
std::unique_ptr<platform::UserPayload> payload(int n) {
  return std::make_unique<NumberPayload>(n);
}

TEST(HeadlessShell, PumpDeliversInitThenQueuedEventsInOrderThenCleared) {
  auto loop = HeadlessShell::create();
  auto proxy = loop->create_proxy();
  ASSERT_TRUE(proxy->send(payload(1)));
  // Creating the window queues its focus event between the two sends, so the expected list shows
  // payloads and window events delivered in the order they were queued.
  auto window = loop->create_window({});  // focused at creation
  ASSERT_TRUE(window);
  ASSERT_TRUE(proxy->send(payload(2)));

  Recorder recorder;
  EXPECT_EQ(recorder.pump(*loop), (Strings{"init", "user 1", "#1 focused", "user 2", "cleared"}));
  // Init comes once; an idle pass only clears.
  EXPECT_EQ(recorder.pump(*loop), (Strings{"cleared"}));

  // A payload posted while the handler runs is handled in the same pass.
  bool reposted = false;
  ASSERT_TRUE(proxy->send(payload(3)));
  Strings seen;
  loop->pump([&](platform::ShellEvent event, platform::ControlFlow&) {
    seen.push_back(testing::describe(event));
    // The flag limits this to a single send; without it, every delivered event would post another
    // payload into the same pass.
    if (!reposted) reposted = proxy->send(payload(4));
  });
  // No "init" here, because init was already delivered on the first pass.
  EXPECT_EQ(seen, (Strings{"user 3", "user 4", "cleared"}));
}

TEST(HeadlessShell, ExitDropsTheRestDeliversLoopDestroyedAndRefusesPayloads) {
  auto loop = HeadlessShell::create();
  auto proxy = loop->create_proxy();
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(proxy->send(payload(i)));

  Recorder recorder;
  // Setting exit on the second payload means "user 3" is never delivered, and the pass ends with
  // "destroyed loop".
  recorder.exit_on = "user 2";
  recorder.exit_code = 7;
  EXPECT_EQ(recorder.pump(*loop), (Strings{"init", "user 1", "user 2", "destroyed loop"}));
  EXPECT_TRUE(loop->has_ended());
  EXPECT_FALSE(proxy->send(payload(4)));
  // An ended loop answers its exit code again and calls the handler no more.
  EXPECT_EQ(loop->pump(recorder.handler()), 7);
  // Still four lines: the ended loop did not call the handler, and calling `handler()` directly
  // leaves the earlier lines in place.
  EXPECT_EQ(recorder.events.size(), 4u);
}

TEST(HeadlessShell, ProxyOutlivingTheLoopIsRefused) {
  // Declared outside the block, so the proxy survives the loop that is destroyed at the closing
  // brace.
  std::shared_ptr<platform::EventLoopProxy> proxy;
  {
    auto loop = HeadlessShell::create();
    proxy = loop->create_proxy();
  }
  EXPECT_FALSE(proxy->send(payload(1)));
}

TEST(HeadlessShell, RunReturnWaitsForPayloadsFromOtherThreads) {
  auto loop = HeadlessShell::create();
  auto proxy = loop->create_proxy();
  std::vector<int> received;
  std::jthread worker;
  const int code = loop->run_return([&](platform::ShellEvent event, platform::ControlFlow& flow) {
    if (std::holds_alternative<platform::shell_event::NewEvents>(event)) {
      // Posts only once the loop is waiting, so the loop has to wake up for each payload.
      worker = std::jthread([proxy] {
        for (int i = 1; i <= 3; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          proxy->send(payload(i));
        }
      });
    }
    if (auto* user = std::get_if<platform::shell_event::UserEvent>(&event)) {
      // Only NumberPayload is ever sent through this proxy, so the static downcast matches the
      // real type.
      received.push_back(static_cast<NumberPayload&>(*user->payload).number);
      // The code passed to set_exit is what run_return returns.
      if (received.size() == 3) flow.set_exit(3);
    }
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
}

TEST(HeadlessShell, ApplicationHideAndShowRestoreWindowsAndFocus) {
  auto loop = HeadlessShell::create();
  auto first = loop->window((*loop->create_window({}))->id());
  platform::WindowAttributes hidden;
  hidden.visible = false;
  auto second = loop->window((*loop->create_window(hidden))->id());
  Recorder recorder;
  // This first pass drains the creation events, so the passes below show only what hiding and
  // showing queue.
  recorder.pump(*loop);

  loop->hide_application();
  EXPECT_TRUE(loop->is_application_hidden());
  EXPECT_FALSE(first->flag(platform::WindowFlag::Visible));
  // The blur is not delivered by hide_application itself; it waits for the next pump.
  EXPECT_EQ(recorder.pump(*loop), (Strings{"#1 blurred", "cleared"}));

  loop->show_application();
  EXPECT_TRUE(first->flag(platform::WindowFlag::Visible));
  EXPECT_FALSE(second->flag(platform::WindowFlag::Visible));  // was hidden before and stays so
  EXPECT_EQ(recorder.pump(*loop), (Strings{"#1 focused", "cleared"}));
}

TEST(HeadlessShell, ThemeFollowsWindowThenApplicationThenSystem) {
  auto loop = HeadlessShell::create();
  auto follows = loop->window((*loop->create_window({}))->id());
  platform::WindowAttributes dark;
  dark.theme = platform::Theme::Dark;
  dark.focused = false;
  auto own = loop->window((*loop->create_window(dark))->id());
  Recorder recorder;
  recorder.pump(*loop);

  // The system's dark theme changes window 1 to dark, and the application's light theme then
  // changes it again. Each change queues one theme event. Window 2 keeps its own dark theme
  // throughout and hears nothing.
  loop->set_system_theme(platform::Theme::Dark);
  EXPECT_EQ(follows->theme(), platform::Theme::Dark);
  loop->set_theme(platform::Theme::Light);  // the application's theme wins over the system's
  EXPECT_EQ(follows->theme(), platform::Theme::Light);
  EXPECT_EQ(own->theme(), platform::Theme::Dark);  // the window's own wins over both
  // Only the window whose effective theme changed hears of it.
  EXPECT_EQ(recorder.pump(*loop), (Strings{"#1 theme dark", "#1 theme light", "cleared"}));
}

TEST(HeadlessShell, DataStoresAnswerOnTheNextPass) {
  // Store a comes from the options; store b is added after creation.
  const platform::DataStoreIdentifier a{1}, b{2};
  HeadlessOptions options;
  options.data_stores = {a};
  auto loop = HeadlessShell::create(options);
  loop->add_data_store(b);

  std::vector<std::string> answers;
  // The same store is removed twice; the expected answers show the second removal failing with
  // "data store not found".
  loop->remove_data_store(a,
                          [&](auto result) { answers.push_back(result ? "ok" : result.error()); });
  loop->remove_data_store(a,
                          [&](auto result) { answers.push_back(result ? "ok" : result.error()); });
  loop->fetch_data_store_identifiers([&](auto result) {
    // Only b is left after a is removed, so this prints "1 left, first 2", where 2 is the first
    // element of b's identifier.
    answers.push_back(fmt::format("{} left, first {}", result->size(), (*result)[0][0]));
  });
  // None of the callbacks run before a pump; each waits for the next pass.
  EXPECT_TRUE(answers.empty());
  Recorder recorder;
  recorder.pump(*loop);
  EXPECT_EQ(answers, (Strings{"ok", "data store not found", "1 left, first 2"}));
}

TEST(HeadlessShell, CreationFailuresAndMissingPieces) {
  HeadlessOptions bare;
  // With monitors, cursor position and webview version removed, the matching queries fail instead
  // of returning values.
  bare.monitors.clear();
  bare.cursor_position.reset();
  bare.webview_version.reset();
  auto loop = HeadlessShell::create(bare);
  EXPECT_FALSE(loop->primary_monitor());
  EXPECT_FALSE(loop->version());
  EXPECT_EQ(loop->cursor_position().error().kind(), RuntimeError::Kind::FailedToGetCursorPosition);

  auto window = loop->create_window({});
  ASSERT_TRUE(window);
  EXPECT_EQ((*window)->scale_factor(), 1.0);  // no monitor: scale 1
  auto context = loop->create_web_context(std::nullopt, false);
  // Injected before create_webview; the injected text follows the "failed to create webview: "
  // prefix in the error.
  loop->set_fail_create_webview("engine refused");
  auto webview = loop->create_webview(**window, *context, {}, {}, false);
  ASSERT_FALSE(webview);
  EXPECT_EQ(webview.error().message(), "failed to create webview: engine refused");

  loop->set_fail_create_window(true);
  EXPECT_EQ(loop->create_window({}).error().kind(), RuntimeError::Kind::CreateWindow);
}

}  // namespace
}  // namespace arvel::runtime::headless
