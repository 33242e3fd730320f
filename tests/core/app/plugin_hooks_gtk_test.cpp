// Plugin hooks and the application callback on the real shell: what they do from inside the
// framework's calls (build windows, read the plugin store, throw) happens on the desktop, and
// the application goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/app/app.h"
#include "core/manager/app_manager.h"
#include "core/window/window.h"
#include "core/window/window_builder.h"
#include "runtime/shells/gtk/gtk_shell.h"
#include "tests/core/app_fixture.h"
#include "tests/support/watchdog.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using runtime::platform::PageLoadEvent;

// Opens a window from `on_page_load` (once the main page finished) and from the ready event, and
// throws from both hooks afterwards.
class OpenerPlugin : public Plugin {
 public:
  // The window hook never fires for this plugin, so every window it opens comes from the page-load
  // or run-event hook.
  [[nodiscard]] std::string name() const override { return "opener"; }
  // m_from_load limits the window to the first finished load of "main". The throw happens on every
  // call, including loads of the windows this plugin opened.
  void on_page_load(const Webview& webview, const PageLoadPayload& payload) override {
    if (webview.label() == "main" && payload.event == PageLoadEvent::Finished && !m_from_load) {
      m_from_load = true;
      open(webview.app_handle(), "from-page-load");
    }
    throw std::runtime_error("page load hook failed");
  }
  void on_event(const AppHandle& app, const RunEvent& event) override {
    // Ready opens "from-ready". An int, not a std::exception, is thrown on every MainEventsCleared
    // event.
    if (std::holds_alternative<run_events::Ready>(event)) open(app, "from-ready");
    if (std::holds_alternative<run_events::MainEventsCleared>(event)) throw 1;
  }

 private:
  // The title "hooks " plus the label is what the X11 wait below looks for.
  static void open(const AppHandle& app, const std::string& label) {
    auto window = WindowBuilder(app, label)
                      .title("hooks " + label)
                      .inner_size(320, 200)
                      .with_webview(WebviewBuilder(label, config::default_webview_url()))
                      .build();
    EXPECT_TRUE(window) << label << ": " << window.error().message();
  }
  // This is set on the first finished load of "main" and never reset.
  bool m_from_load = false;
};

// The test is skipped without an X display. The watchdog carries the test's description.
TEST(PluginHooksOnGtk, HooksOpenWindowsThatAppearOnTheDesktop) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the GTK shell needs an X server";
  const Watchdog watchdog("plugin hooks that open windows on the GTK shell");

  Builder builder;
  builder.shell([] { return runtime::gtk::create_shell(); });
  builder.plugin(std::make_shared<OpenerPlugin>());
  auto app = builder.build(test_context());
  ASSERT_TRUE(app) << app.error().message();
  // The handle is copied so the registered windows can be checked after the pumping loop.
  const AppHandle handle = app->handle();

  // The X server is asked from another thread while this one runs the loop.
  auto appeared = [](const std::string& title) {
    // Each wait runs on its own thread with a 20-second limit. All three start before any pump, so
    // a window that appears early is still seen.
    return std::async(std::launch::async, [title] { return wait_for_window(title, 20s); });
  };
  auto from_ready = appeared("hooks from-ready");
  auto from_load = appeared("hooks from-page-load");
  auto from_callback = appeared("hooks from-callback");
  bool callback_opened = false;
  // The callback opens its window only on the first Ready and throws only on that call, after the
  // window is built.
  auto callback = [&](const AppHandle& app_handle, const RunEvent& event) {
    if (!std::holds_alternative<run_events::Ready>(event) || callback_opened) return;
    callback_opened = true;
    auto window = WindowBuilder(app_handle, "from-callback")
                      .title("hooks from-callback")
                      .inner_size(320, 200)
                      .with_webview(WebviewBuilder("from-callback", config::default_webview_url()))
                      .build();
    EXPECT_TRUE(window) << window.error().message();
    throw std::logic_error("run callback failed");
  };
  // The futures are waited on one after another, pumping in 2 ms slices, while all three searches
  // run at the same time.
  for (auto* future : {&from_ready, &from_load, &from_callback}) {
    while (future->wait_for(2ms) != std::future_status::ready) app->pump(callback);
  }
  EXPECT_TRUE(from_ready.get().has_value());
  EXPECT_TRUE(from_load.get().has_value());
  EXPECT_TRUE(from_callback.get().has_value());
  // All four windows and their web views are registered in the application, despite the hooks and
  // the callback throwing.
  for (const char* label : {"main", "from-ready", "from-page-load", "from-callback"}) {
    EXPECT_TRUE(handle.get_window(label)) << label;
    EXPECT_TRUE(handle.get_webview(label)) << label;
  }
}

}  // namespace
}  // namespace arvel::testing
