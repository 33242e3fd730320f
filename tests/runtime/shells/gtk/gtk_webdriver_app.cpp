// A small program on the runtime and its GTK shell, for the WebDriver test: one window whose web
// view shows a page from the "arvel" scheme and echoes POSTs to the "ipc" scheme. With
// ARVEL_WEBVIEW_AUTOMATION set to "true" the runtime enables automation on the web context and
// the shell hands the web view to the automation session.
#include <memory>
#include <string>

#include "runtime/pending.h"
#include "runtime/runtime.h"
#include "runtime/shells/gtk/gtk_shell.h"

namespace rt = arvel::runtime;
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
  rt::Runtime runtime(rt::gtk::create_shell());

  platform::WindowAttributes window_attributes;
  window_attributes.title = "arvel webdriver";
  window_attributes.inner_size = rt::Size{rt::LogicalSize{800, 600}};
  auto window = rt::PendingWindow::create(window_attributes, "main");
  rt::WebviewAttributes attributes;
  attributes.url = "arvel://localhost/";
  auto webview = rt::PendingWebview::create(attributes, "main");
  webview->uri_scheme_protocols["arvel"] = [](const std::string&, platform::HttpRequest,
                                              std::unique_ptr<platform::Responder> responder) {
    responder->respond(respond_with("text/html", k_page));
  };
  webview->uri_scheme_protocols["ipc"] = [](const std::string&, platform::HttpRequest request,
                                            std::unique_ptr<platform::Responder> responder) {
    responder->respond(respond_with(
        "text/plain", "echo:" + std::string(request.body.begin(), request.body.end())));
  };
  window->webview = std::move(*webview);
  if (!runtime.handle().create_window(std::move(*window))) return 1;
  // The loop ends, with status 0, when its last window is gone.
  return runtime.run_return([](const rt::RunEvent&) {});
}
