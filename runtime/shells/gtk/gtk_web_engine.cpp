#include "runtime/shells/gtk/gtk_web_engine.h"

#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include "runtime/shells/gtk/gtk_native_webview.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/gtk_web_context.h"
#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {

std::optional<std::string> GtkWebEngine::version() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                     webkit_get_micro_version());
}

std::shared_ptr<platform::NativeWebContext> GtkWebEngine::create_web_context(
    const std::optional<std::string>& data_directory, bool automation) {
  assert_main_thread("GtkWebEngine::create_web_context");
  return GtkWebContext::create(m_events, data_directory, automation);
}

std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError> GtkWebEngine::create_webview(
    platform::NativeWindow& window, platform::NativeWebContext& context,
    platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child) {
  assert_main_thread("GtkWebEngine::create_webview");
  auto* gtk_window = dynamic_cast<GtkNativeWindow*>(&window);
  auto* gtk_context = dynamic_cast<GtkWebContext*>(&context);
  if (!gtk_window || !gtk_context) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview,
                                        "the window or web context is not of this shell"));
  }
  // The web view keeps its context alive; `create_web_context` made it shared.
  auto webview = GtkNativeWebview::create(*gtk_window, gtk_context->shared_from_this(),
                                          std::move(attributes), std::move(handlers), as_child);
  if (!webview) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview, webview.error()));
  }
  return std::shared_ptr<platform::NativeWebview>(std::move(*webview));
}

void GtkWebEngine::fetch_data_store_identifiers(
    std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
        done) {
  // WebKitGTK keeps website data per data directory, not in identified stores: there are none.
  done(std::vector<platform::DataStoreIdentifier>{});
}

void GtkWebEngine::remove_data_store(const platform::DataStoreIdentifier&,
                                     std::function<void(std::expected<void, std::string>)> done) {
  done(std::unexpected(std::string("no website data store has this identifier")));
}

}  // namespace arvel::runtime::gtk
