#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app/app.h"
#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "runtime/shells/headless/headless_shell.h"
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

// Grants each full command text ("plugin:image|new") to every local window and web view.
inline void grant_everywhere(acl::ResolvedAccessList& access,
                             std::initializer_list<std::string_view> commands) {
  const acl::ResolvedCommand everywhere{acl::ExecutionContext::local(), {*Glob::compile("*")}, {}, {}};
  for (auto command : commands) access.allowed_commands[std::string(command)] = {everywhere};
}

// An application on the headless shell, pumped from the test's thread.
class AppFixture : public ::testing::Test {
 protected:
  // Builds the application; `loop()` is the headless shell it runs on.
  void build(Context context, Builder builder = Builder()) {
    builder.shell([this] {
      auto loop = runtime::headless::HeadlessShell::create();
      m_loop = loop.get();
      return loop;
    });
    auto app = builder.build(std::move(context));
    ASSERT_TRUE(app) << app.error().message();
    m_app.emplace(std::move(*app));
  }

  App& app() { return *m_app; }
  // Destroys the application, as a program that built one and let it go.
  void drop() {
    m_app.reset();
    m_loop = nullptr;
  }
  const AppHandle& handle() { return m_app->handle(); }
  runtime::headless::HeadlessShell& loop() { return *m_loop; }

  std::optional<int> pump() {
    return m_app->pump([this](const AppHandle&, const RunEvent& event) { events.push_back(event); });
  }

  // The headless web view of the window labelled `label`.
  std::shared_ptr<runtime::headless::HeadlessWebview> native_webview(std::size_t window = 0) {
    auto windows = loop().windows();
    if (windows.size() <= window || windows[window]->webviews().empty()) return nullptr;
    return windows[window]->webviews().front();
  }

  // Sends `command` (the full text, "plugin:image|new") with the JSON `body` from `webview` as the
  // page's invoke script does, pumps the loop until the answer comes and returns "ok:<json>" or
  // "error:<json>" as the page's promise settles, or "no answer".
  std::string invoke_from(const std::shared_ptr<runtime::headless::HeadlessWebview>& webview,
                          std::string_view command, std::string_view body = "{}") {
    if (!webview) return "no web view";
    runtime::platform::HttpRequest request;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"},
                       {"Arvel-Invoke-Key", handle().manager().webviews().invoke_key()},
                       {"Origin", "arvel://localhost"},
                       {"Arvel-Callback", "1"},
                       {"Arvel-Error", "2"}};
    request.body.assign(body.begin(), body.end());
    auto future = webview->request_async("ipc://localhost/" + url_encoded(command), std::move(request));
    for (int i = 0; i < 1000 && future.wait_for(std::chrono::milliseconds(5)) !=
                                    std::future_status::ready;
         ++i) {
      pump();
    }
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return "no answer";
    auto result = future.get();
    pump();  // what the command posted
    if (!result) return "no answer: " + result.error();
    const auto verdict = result->header("Arvel-Response");
    return std::string(verdict ? *verdict : "none") + ":" +
           std::string(result->body.begin(), result->body.end());
  }
  // The same from the main window's web view.
  std::string invoke_main(std::string_view command, std::string_view body = "{}") {
    return invoke_from(native_webview(), command, body);
  }
  // The answer of a command that must succeed, as JSON.
  nlohmann::json ok_from(const std::shared_ptr<runtime::headless::HeadlessWebview>& webview,
                         std::string_view command, std::string_view body = "{}") {
    const std::string answer = invoke_from(webview, command, body);
    EXPECT_TRUE(answer.starts_with("ok:")) << command << " " << body << " -> " << answer;
    if (!answer.starts_with("ok:")) return nullptr;
    return nlohmann::json::parse(answer.substr(3));
  }

  // Percent-encodes a command text as the invoke script puts it in the request path.
  static std::string url_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
        out += static_cast<char>(c);
      } else {
        out += {'%', hex[c >> 4], hex[c & 15]};
      }
    }
    return out;
  }

  std::vector<RunEvent> events;

 private:
  runtime::headless::HeadlessShell* m_loop = nullptr;
  std::optional<App> m_app;
};

}  // namespace arvel::testing
