/*
 * Registers the "slow" URL scheme with the web-view manager when the plugin is initialized. Each
 * request is answered from its own detached thread, which sends a fixed HTML page one second
 * later.
 */
#include "tests/e2e/bridge_app/slow_page_plugin.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "core/app/app_handle.h"
#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"

namespace arvel::testing {
namespace {

namespace platform = runtime::platform;

class SlowPagePlugin final : public Plugin {
 public:
  [[nodiscard]] std::string name() const override { return "slow-page"; }

  Result<void> initialize(const AppHandle& app, const nlohmann::json&) override {
    app.manager().webviews().register_uri_scheme_protocol(
        "slow", [](const AppHandle&, const std::string&, platform::HttpRequest,
                   std::unique_ptr<platform::Responder> responder) {
          // The responder moves into the thread, so the handler returns at once and the answer
          // comes later from that thread.
          std::thread([responder = std::move(responder)] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            // The body is copied from the string_view's range, so no terminating NUL is sent.
            constexpr std::string_view k_page = "<!doctype html><title>Slow</title><p>arrived</p>";
            platform::HttpResponse response;
            response.headers = {{"Content-Type", "text/html"}};
            response.body.assign(k_page.begin(), k_page.end());
            responder->respond(std::move(response));
          }).detach();
        });
    return {};
  }
};

}  // namespace

std::shared_ptr<Plugin> make_slow_page_plugin() {
  return std::make_shared<SlowPagePlugin>();
}

}  // namespace arvel::testing
