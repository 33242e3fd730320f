#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/app/app.h"
#include "core/manager/app_manager.h"
#include "runtime/shells/headless/headless_event_loop.h"
#include "utils/assets/embedded_assets.h"

namespace arvel::testing {

// A context with one window labelled "main" at the application path, an empty asset store and an
// empty access list.
inline Context test_context(std::unique_ptr<Assets> assets = std::make_unique<EmbeddedAssets>()) {
  config::Config config;
  config.product_name = "Test";
  config.version = "1.0.0";
  config.identifier = "dev.arvel.test";
  config::WindowConfig window;
  window.title = "Test";
  config.app.windows.push_back(window);
  return Context{
      .config = std::move(config),
      .package_info = PackageInfo{"Test", *Version::parse("1.0.0"), "you", "test", "app"},
      .app_icon = std::nullopt,
      .default_window_icon = std::nullopt,
      .tray_icon = std::nullopt,
      .runtime_authority = RuntimeAuthority(acl::Manifests{}, acl::ResolvedAccessList{}),
      .assets = std::move(assets),
      .plugin_global_api_scripts = std::nullopt,
      .pattern = Pattern::Brownfield,
  };
}

// An application on the headless shell, pumped from the test's thread.
class AppFixture : public ::testing::Test {
 protected:
  // Builds the application; `loop()` is the headless shell it runs on.
  void build(Context context, Builder builder = Builder()) {
    builder.event_loop([this] {
      auto loop = runtime::headless::HeadlessEventLoop::create();
      m_loop = loop.get();
      return loop;
    });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error().message();
    m_app.emplace(std::move(*app));
  }

  App& app() { return *m_app; }
  const AppHandle& handle() { return m_app->handle(); }
  runtime::headless::HeadlessEventLoop& loop() { return *m_loop; }

  std::optional<int> pump() {
    return m_app->pump([this](const AppHandle&, const RunEvent& event) { events.push_back(event); });
  }

  // The headless web view of the window labelled `label`.
  std::shared_ptr<runtime::headless::HeadlessWebview> native_webview(std::size_t window = 0) {
    auto windows = loop().windows();
    if (windows.size() <= window || windows[window]->webviews().empty()) return nullptr;
    return windows[window]->webviews().front();
  }

  std::vector<RunEvent> events;

 private:
  runtime::headless::HeadlessEventLoop* m_loop = nullptr;
  std::optional<App> m_app;
};

}  // namespace arvel::testing
