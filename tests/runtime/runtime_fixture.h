/*
 * Gives runtime tests a Runtime built on a headless shell and driven from the test's own thread.
 * SetUp starts one with default options, and start may be called again with other options,
 * replacing the runtime. pump passes each run event to on_event first, then keeps it in events,
 * which events_of filters by alternative type. Helpers build pending windows and web views for
 * handle().create_window.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/pending.h"
#include "runtime/runtime.h"
#include "runtime/shells/headless/headless_shell.h"

namespace arvel::runtime::testing {

// A runtime on the headless shell, driven step by step from the test's thread (its main thread).
class RuntimeFixture : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(headless::HeadlessOptions options) {
    auto loop = headless::HeadlessShell::create(std::move(options));
    // The raw pointer is taken before the shell moves into the Runtime, which then owns it, so it
    // stays valid only as long as m_runtime.
    m_loop = loop.get();
    m_runtime = std::make_unique<Runtime>(std::move(loop));
  }

  headless::HeadlessShell& loop() { return *m_loop; }
  Runtime& runtime() { return *m_runtime; }
  RuntimeHandle handle() { return m_runtime->handle(); }

  // Handles what is pending; the exit code once the loop ended.
  std::optional<int> pump() {
    return m_runtime->pump([this](RunEvent event) {
      // on_event sees each event before it is stored, so a test can answer an event's signal, such
      // as preventing exit, during the same pump.
      if (on_event) on_event(event);
      events.push_back(std::move(event));
    });
  }

  // Pumps until `done` holds, failing the test after a few seconds.
  void pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      pump();
      if (std::chrono::steady_clock::now() > deadline) {
        // FAIL returns only from this function, so the calling test goes on after a timeout.
        FAIL() << "timed out";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  static PendingWindow pending_window(std::string label, LogicalSize size = {800, 600}) {
    platform::WindowAttributes attributes;
    attributes.title = "test";
    attributes.inner_size = Size{size};
    // Dereferences create's result, so the label must pass the label rule.
    return *PendingWindow::create(std::move(attributes), std::move(label));
  }

  static PendingWebview pending_webview(std::string label, WebviewAttributes attributes = {}) {
    return *PendingWebview::create(std::move(attributes), std::move(label));
  }

  DetachedWindow create_window(std::string label, bool with_webview = true) {
    PendingWindow pending = pending_window(label);
    if (with_webview) pending.webview = pending_webview(label);
    return *handle().create_window(std::move(pending));
  }

  template <typename Event>
  std::vector<Event> events_of() const {
    std::vector<Event> out;
    for (const auto& e : events) {
      if (const auto* match = std::get_if<Event>(&e)) out.push_back(*match);
    }
    return out;
  }

  std::vector<RunEvent> events;
  std::function<void(const RunEvent&)> on_event;

 private:
  headless::HeadlessShell* m_loop = nullptr;
  std::unique_ptr<Runtime> m_runtime;
};

}  // namespace arvel::runtime::testing
