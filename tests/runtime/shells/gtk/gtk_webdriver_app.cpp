// A small program on the GTK shell for the WebDriver test: one window whose web view shows a page
// from the "arvel" scheme and echoes POSTs to the "ipc" scheme. With ARVEL_WEBVIEW_AUTOMATION set
// to "true" its web context accepts an automation session and hands it the web view.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/shells/gtk/gtk_shell.h"

namespace platform = arvel::runtime::platform;

namespace {

constexpr const char* k_page =
    "<!doctype html><html><head><title>arvel webdriver</title></head>"
    "<body><p id=\"greeting\">hello from the arvel scheme</p></body></html>";

platform::HttpResponse respond_with(std::string type, std::string body) {
  platform::HttpResponse response;
  response.headers = {{"Content-Type", std::move(type)}, {"Access-Control-Allow-Origin", "*"}};
  response.body.assign(body.begin(), body.end());
  return response;
}

}  // namespace

int main() {
  auto loop = arvel::runtime::gtk::create_event_loop();
  const char* automation_env = std::getenv("ARVEL_WEBVIEW_AUTOMATION");
  const bool automation = automation_env && std::string_view(automation_env) == "true";

  platform::WindowAttributes window_attributes;
  window_attributes.title = "arvel webdriver";
  window_attributes.inner_size = arvel::runtime::Size{arvel::runtime::LogicalSize{800, 600}};
  auto window = loop->create_window(window_attributes);
  if (!window) return 1;

  platform::WebviewAttributes attributes;
  attributes.url = "arvel://localhost/";
  attributes.controlled_by_automation = automation;
  attributes.custom_protocols["arvel"] = [](platform::HttpRequest,
                                            std::unique_ptr<platform::Responder> responder) {
    responder->respond(respond_with("text/html", k_page));
  };
  attributes.custom_protocols["ipc"] = [](platform::HttpRequest request,
                                          std::unique_ptr<platform::Responder> responder) {
    responder->respond(respond_with(
        "text/plain", "echo:" + std::string(request.body.begin(), request.body.end())));
  };
  auto context = loop->create_web_context(std::nullopt, automation);
  auto webview = loop->create_webview(**window, *context, attributes, {}, false);
  if (!webview) return 1;

  const auto window_id = (*window)->id();
  return loop->run_return([&](platform::ShellEvent event, platform::ControlFlow& flow) {
    const auto* w = std::get_if<platform::shell_event::WindowEvent>(&event);
    if (!w || w->window_id != window_id) return;
    if (std::holds_alternative<platform::window_event::CloseRequested>(w->event)) {
      (*window)->close();
    } else if (std::holds_alternative<platform::window_event::Destroyed>(w->event)) {
      flow.set_exit(0);
    }
  });
}
