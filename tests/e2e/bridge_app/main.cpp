// The bridge test application: the framework's standard start with one plugin of its own. Its
// main window is built in the setup hook, with web-view handlers that write what they see to the
// plugin's handler log: document titles, new-window requests (a page opening "?popup" gets a
// window of its own, anything else is refused) and the pages those windows load.
#include "core/app/app.h"
#include "core/app/compiled_context.h"
#include "core/window/window_builder.h"
#include "runtime/shells/gtk/gtk_shell.h"
#include "tests/e2e/bridge_app/bridge_plugin.h"
#include "tests/e2e/bridge_app/slow_page_plugin.h"
#include "utils/fatal.h"
#include "utils/thread_name.h"
#include "utils/try.h"

namespace {

using arvel::testing::HandlerLog;

// Opens the requested page in a new window labelled "popup", whose page loads are logged.
arvel::NewWindowResponse open_popup(const arvel::AppHandle& app, const arvel::Url& url) {
  auto log = app.state<HandlerLog>();
  log->add({{"handler", "new-window"}, {"url", url.as_str()}});
  if (!url.query() || url.query()->find("popup") == std::string_view::npos) {
    return arvel::NewWindowResponse::deny();
  }
  auto page = arvel::WebviewBuilder("popup", arvel::config::default_webview_url())
                  .on_page_load(
                      [log](const arvel::Webview& webview, const arvel::PageLoadPayload& payload) {
                        if (payload.event != arvel::runtime::platform::PageLoadEvent::Finished)
                          return;
                        log->add({{"handler", "page-load"},
                                  {"label", webview.label()},
                                  {"url", payload.url.as_str()}});
                      });
  auto window =
      arvel::WindowBuilder(app, "popup").title("Popup").with_webview(std::move(page)).build();
  if (!window) return arvel::NewWindowResponse::deny();
  return arvel::NewWindowResponse::create(*window);
}

arvel::Result<void> build_main_window(arvel::App& app) {
  const arvel::AppHandle& handle = app.handle();
  const arvel::config::WindowConfig& main = handle.manager().config().app.windows.front();
  auto page =
      arvel::WebviewBuilder::from_config(main)
          .on_document_title_changed(
              [handle](const arvel::Webview& webview, const std::string& title) {
                handle.state<HandlerLog>()->add(
                    {{"handler", "title"}, {"label", webview.label()}, {"title", title}});
              })
          .on_new_window([handle](const arvel::Url& url) { return open_popup(handle, url); });
  ARVEL_TRY(arvel::WindowBuilder::from_config(handle, main).with_webview(std::move(page)).build());
  return {};
}

}  // namespace

int main() {
  arvel::set_current_thread_name("main");
  arvel::Builder builder;
  arvel::Context context = arvel::generate_context_on_thread(arvel::generate_application_context);
  builder.shell(arvel::runtime::gtk::create_shell);
  builder.plugin(arvel::testing::make_bridge_plugin());
  builder.plugin(arvel::testing::make_slow_page_plugin());
  builder.setup(build_main_window);
  const auto result = builder.run(std::move(context));
  arvel::fatal("error while running arvel application: " + result.error().debug_string());
}
