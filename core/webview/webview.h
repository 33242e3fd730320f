#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/ipc/invoke_request.h"
#include "core/ipc/ipc_response.h"
#include "core/ipc/script_queue.h"
#include "core/window/window.h"

namespace arvel {

class Webview;

// The transport's half of a request: turns the command's answer into the channel's answer (an
// HTTP response or a script). Called at most once, from any thread, with (web view, full command
// text, response, success callback, error callback).
using OwnedInvokeResponder = std::move_only_function<void(
    const Webview&, const std::string& command, InvokeResponse, CallbackFn, CallbackFn)>;

// A web view of the application. Cheap to copy; copies share state.
class Webview {
 public:
  Webview(Window window, runtime::DetachedWebview detached, bool use_https_scheme);

  [[nodiscard]] const std::string& label() const { return m_inner->detached.label; }
  [[nodiscard]] const runtime::WebviewDispatch& dispatcher() const {
    return m_inner->detached.dispatcher;
  }
  [[nodiscard]] const AppHandle& app_handle() const;
  // The window the web view is in now (reparenting changes it).
  [[nodiscard]] Window window() const;
  [[nodiscard]] std::string window_label() const { return window().label(); }
  [[nodiscard]] bool use_https_scheme() const { return m_inner->use_https_scheme; }

  // The ordered queue of the scripts the bridge sends to the page (answers, channel messages,
  // events).
  [[nodiscard]] const ScriptQueue& scripts() const { return m_inner->scripts; }

  // Evaluates `script` in the page, in its place among the answers, channel messages and events
  // queued for it (the dispatcher's `eval_script` would overtake those). The script is evaluated
  // on its own, so that a syntax error in it stays its own; it fails once the loop has ended.
  Result<void> eval(std::string script) const;

  // Native objects this web view's page created (images, menus); dropped with the web view.
  [[nodiscard]] ResourceTable& resources_table() const { return *m_inner->resources; }

  // Handles a command request from this web view's page; the answer goes through `responder`.
  void on_message(InvokeRequest request, OwnedInvokeResponder responder) const;

  // Moves the web view into `target`; neither window may be a web-view window.
  Result<void> reparent(const Window& target) const;

  // Events: every emission reaches the application's one event bus (see `AppHandle`). `listen`
  // and `once` register a native handler listening as this web view (`Webview`): it receives
  // what is emitted to everybody, to the web view, or to its label.
  Result<void> emit(std::string_view event) const { return app_handle().emit(event); }
  Result<void> emit(std::string_view event, const json::Value& payload) const {
    return app_handle().emit(event, payload);
  }
  Result<void> emit_to(const EventTarget& target, std::string_view event) const {
    return app_handle().emit_to(target, event);
  }
  Result<void> emit_to(const EventTarget& target, std::string_view event,
                       const json::Value& payload) const {
    return app_handle().emit_to(target, event, payload);
  }
  Result<void> emit_filter(std::string_view event, const json::Value& payload,
                           TargetFilter filter) const {
    return app_handle().emit_filter(event, payload, std::move(filter));
  }
  Result<EventId> listen(std::string_view event, EventHandler handler) const {
    return app_handle().listen_as(EventTarget::webview(label()), event, std::move(handler));
  }
  Result<EventId> once(std::string_view event, EventHandler handler) const {
    return app_handle().once_as(EventTarget::webview(label()), event, std::move(handler));
  }
  void unlisten(EventId id) const { app_handle().unlisten(id); }

  friend bool operator==(const Webview& a, const Webview& b) { return a.m_inner == b.m_inner; }

 private:
  struct Inner {
    mutable std::mutex window_mutex;
    Window window;
    runtime::DetachedWebview detached;
    bool use_https_scheme;
    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
    ScriptQueue scripts{detached.dispatcher};
  };
  std::shared_ptr<Inner> m_inner;
};

}  // namespace arvel
