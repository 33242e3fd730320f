/*
 * Implements the web view's shared state, with its window behind a mutex because reparenting can
 * replace it while other threads read it.
 */
#include "core/webview/webview.h"

#include "core/ipc/dispatch.h"

namespace arvel {

Webview::Webview(Window window, runtime::DetachedWebview detached, bool use_https_scheme)
    : m_inner(new Inner{{}, std::move(window), std::move(detached), use_https_scheme}) {}

const AppHandle& Webview::app_handle() const {
  std::lock_guard lock(m_inner->window_mutex);
  return m_inner->window.app_handle();
}

Window Webview::window() const {
  std::lock_guard lock(m_inner->window_mutex);
  return m_inner->window;
}

void Webview::on_message(InvokeRequest request, OwnedInvokeResponder responder) const {
  arvel::on_message(*this, std::move(request), std::move(responder));
}

Result<void> Webview::eval(std::string script) const {
  // The script is queued as its own entry, and a queue failure is converted into an Error.
  if (auto queued = scripts().push(std::move(script), ScriptJoin::Alone); !queued) {
    return std::unexpected(Error(queued.error()));
  }
  return {};
}

Result<void> Webview::reparent(const Window& target) const {
  if (window().is_webview_window() || target.is_webview_window()) {
    return std::unexpected(error::CannotReparentWebviewWindow{});
  }
  {
    std::lock_guard lock(m_inner->window_mutex);
    // The window is swapped under the lock before the dispatcher moves the native view, so
    // `window()` never reads it half-written.
    m_inner->window = target;
  }
  if (auto moved = dispatcher().reparent(target.id()); !moved) {
    return std::unexpected(Error(moved.error()));
  }
  return {};
}

}  // namespace arvel
