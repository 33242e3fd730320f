/*
 * Window is a shared handle around its detached runtime window and app handle. Its web views are
 * found by filtering the app's web-view registry on window label.
 */
#include "core/window/window.h"

#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "core/webview/webview.h"

namespace arvel {

Window::Window(runtime::DetachedWindow detached, AppHandle app)
    : m_inner(std::make_shared<Inner>(Inner{std::move(detached), std::move(app)})) {}

std::vector<Webview> Window::webviews() const {
  std::vector<Webview> out;
  for (auto& webview : app_handle().manager().webviews().all()) {
    if (webview.window_label() == label()) out.push_back(std::move(webview));
  }
  return out;
}

bool Window::is_webview_window() const {
  for (const auto& webview : webviews()) {
    // A single web view whose label differs makes this false.
    if (webview.label() != label()) return false;
  }
  return true;
}

}  // namespace arvel
