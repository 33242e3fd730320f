#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/message.h"

namespace arvel::runtime {

struct PendingWindow;
struct PendingWebview;
struct DetachedWindow;
struct DetachedWebview;

// Runs `message` on the main thread: at once, in the caller's stack, when called there (the
// handler has run when this returns); otherwise posted through the event-loop proxy.
// `FailedToSendMessage` when the loop has ended.
RuntimeResult<void> send_user_message(RuntimeContext& context, Message message);

// Posts `message` through the proxy even from the main thread.
RuntimeResult<void> post_message(RuntimeContext& context, Message message);

namespace detail {
template <typename Tag, typename T>
T reply_type(const window_message::Get<Tag, T>*);
template <typename Getter>
using WindowReply = decltype(reply_type(static_cast<const Getter*>(nullptr)));

// Sends the message made by `make(reply)` and waits for the value.
template <typename T, typename Make>
RuntimeResult<T> request(RuntimeContext& context, Make&& make) {
  auto [tx, rx] = oneshot::channel<T>();
  if (auto sent = send_user_message(context, make(std::move(tx))); !sent) {
    return std::unexpected(sent.error());
  }
  if (auto value = rx.recv()) return std::move(*value);
  return std::unexpected(RuntimeError(RuntimeError::Kind::FailedToReceiveMessage));
}

// Like `request`, for replies that carry a result of their own.
template <typename T, typename Make>
RuntimeResult<T> request_result(RuntimeContext& context, Make&& make) {
  auto value = request<RuntimeResult<T>>(context, std::forward<Make>(make));
  if (!value) return std::unexpected(value.error());
  return std::move(*value);
}
}  // namespace detail

// Application-wide operations and window creation. Cheap to copy; usable from any thread.
class RuntimeHandle {
 public:
  explicit RuntimeHandle(std::shared_ptr<RuntimeContext> context) : m_context(std::move(context)) {}

  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }
  [[nodiscard]] bool is_main_thread() const { return m_context->is_main_thread(); }

  // Always posted: the event handler raises the exit-requested event with `code`.
  RuntimeResult<void> request_exit(std::int32_t code) const;
  RuntimeResult<DetachedWindow> create_window(PendingWindow pending) const;
  RuntimeResult<DetachedWebview> create_webview(WindowId window_id, PendingWebview pending) const;
  RuntimeResult<void> run_on_main_thread(std::move_only_function<void()> task) const;
  // Delivered to the application callback as a user run event.
  RuntimeResult<void> send_event(std::any message) const;

  RuntimeResult<std::optional<platform::Monitor>> primary_monitor() const;
  RuntimeResult<std::vector<platform::Monitor>> available_monitors() const;
  RuntimeResult<std::optional<platform::Monitor>> monitor_from_point(double x, double y) const;
  RuntimeResult<PhysicalPosition<double>> cursor_position() const;
  RuntimeResult<void> set_theme(std::optional<platform::Theme> theme) const;
  RuntimeResult<void> show() const;
  RuntimeResult<void> hide() const;
  RuntimeResult<void> set_activation_policy(platform::ActivationPolicy policy) const;
  RuntimeResult<void> set_dock_visibility(bool visible) const;
  RuntimeResult<std::vector<platform::DataStoreIdentifier>> fetch_data_store_identifiers() const;
  RuntimeResult<void> remove_data_store(const platform::DataStoreIdentifier& id) const;

 private:
  std::shared_ptr<RuntimeContext> m_context;
};

// Operations on one window. Cheap to copy; usable from any thread.
class WindowDispatch {
 public:
  WindowDispatch(std::shared_ptr<RuntimeContext> context, WindowId window_id)
      : m_context(std::move(context)), m_window_id(window_id) {}

  [[nodiscard]] WindowId window_id() const { return m_window_id; }
  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }

  // Sends a setter or an action. `Close` and `Destroy` are always posted.
  RuntimeResult<void> send(WindowMessage message) const;

  // Runs a getter (`get<window_message::Title>()`) and waits for its value; on the main thread it
  // never waits. `FailedToReceiveMessage` when the window is gone.
  template <typename Getter>
  RuntimeResult<detail::WindowReply<Getter>> get() const {
    return detail::request<detail::WindowReply<Getter>>(*m_context, [&](auto reply) {
      return Message(message::Window{m_window_id, WindowMessage(Getter{std::move(reply)})});
    });
  }
  RuntimeResult<std::optional<platform::Monitor>> monitor_from_point(double x, double y) const;

  // Always posted; returns the listener's id at once. The listener takes part from the event
  // after the loop handled the message.
  ListenerId on_window_event(WindowEventListener listener) const;

  RuntimeResult<void> close() const { return send(window_message::Close{}); }
  RuntimeResult<void> destroy() const { return send(window_message::Destroy{}); }

  RuntimeResult<DetachedWindow> create_window(PendingWindow pending) const;
  // Creates a web view as a child of this window.
  RuntimeResult<DetachedWebview> create_webview(PendingWebview pending) const;

 private:
  std::shared_ptr<RuntimeContext> m_context;
  WindowId m_window_id;
};

// Operations on one web view. Cheap to copy; usable from any thread.
class WebviewDispatch {
 public:
  WebviewDispatch(std::shared_ptr<RuntimeContext> context, std::shared_ptr<SharedWindowId> window_id,
                  WebviewId webview_id)
      : m_context(std::move(context)), m_window_id(std::move(window_id)), m_webview_id(webview_id) {}

  [[nodiscard]] WindowId window_id() const { return m_window_id->get(); }
  [[nodiscard]] WebviewId webview_id() const { return m_webview_id; }
  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }
  [[nodiscard]] const std::shared_ptr<SharedWindowId>& shared_window_id() const {
    return m_window_id;
  }

  RuntimeResult<void> send(WebviewMessage message) const;
  // Always posted; returns the listener's id at once.
  ListenerId on_webview_event(WebviewEventListener listener) const;

  RuntimeResult<void> eval_script(std::string script) const;
  RuntimeResult<std::string> url() const;
  RuntimeResult<Rect> bounds() const;
  RuntimeResult<PhysicalPosition<std::int32_t>> position() const;
  RuntimeResult<PhysicalSize<std::uint32_t>> size() const;
  RuntimeResult<std::vector<platform::Cookie>> cookies() const;
  RuntimeResult<std::vector<platform::Cookie>> cookies_for_url(std::string url) const;
  // Moves the web view into another window; afterwards this dispatcher addresses that window.
  RuntimeResult<void> reparent(WindowId window_id) const;

 private:
  std::shared_ptr<RuntimeContext> m_context;
  std::shared_ptr<SharedWindowId> m_window_id;
  WebviewId m_webview_id;
};

}  // namespace arvel::runtime
