#include "runtime/dispatch.h"

#include "runtime/message_payload.h"
#include "runtime/pending.h"
#include "runtime/window_creation.h"

namespace arvel::runtime {
namespace {

RuntimeError failed_to_send() { return RuntimeError(RuntimeError::Kind::FailedToSendMessage); }

}  // namespace

RuntimeResult<void> post_message(RuntimeContext& context, Message message) {
  if (!context.proxy().send(std::make_unique<MessagePayload>(std::move(message)))) {
    return std::unexpected(failed_to_send());
  }
  return {};
}

RuntimeResult<void> send_user_message(RuntimeContext& context, Message message) {
  if (context.is_main_thread()) {
    handle_user_message(context, std::move(message));
    return {};
  }
  return post_message(context, std::move(message));
}

// Window creation shared by the runtime handle and window dispatchers.
static RuntimeResult<DetachedWindow> create_window_with(const std::shared_ptr<RuntimeContext>& context,
                                                        PendingWindow pending) {
  const WindowId window_id = context->next_window_id();
  std::optional<WebviewId> webview_id;
  if (pending.webview) webview_id = context->next_webview_id();
  const std::string label = pending.label;
  const bool use_https_scheme = pending.webview && pending.webview->attributes.use_https_scheme;
  std::optional<std::string> webview_label;
  if (pending.webview) webview_label = pending.webview->label;

  auto shared_window_id = std::make_shared<SharedWindowId>(window_id);
  WindowCreator create = [pending = std::move(pending), window_id, webview_id,
                          shared_window_id](RuntimeContext& ctx) mutable {
    return create_window_on_main_thread(ctx, window_id, webview_id, shared_window_id,
                                        std::move(pending));
  };
  if (auto sent = send_user_message(*context, message::CreateWindow{window_id, std::move(create)});
      !sent) {
    return std::unexpected(sent.error());
  }
  DetachedWindow detached{window_id, label, WindowDispatch(context, window_id), std::nullopt,
                          use_https_scheme};
  if (webview_id) {
    detached.webview =
        DetachedWebview{*webview_label, WebviewDispatch(context, shared_window_id, *webview_id)};
  }
  return detached;
}

static RuntimeResult<DetachedWebview> create_webview_with(
    const std::shared_ptr<RuntimeContext>& context, WindowId window_id, PendingWebview pending) {
  const WebviewId webview_id = context->next_webview_id();
  const std::string label = pending.label;
  auto shared_window_id = std::make_shared<SharedWindowId>(window_id);
  WebviewCreator create = [pending = std::move(pending), webview_id, shared_window_id](
                              RuntimeContext& ctx, WindowWrapper& window) mutable {
    return create_webview_on_main_thread(ctx, window, webview_id, shared_window_id,
                                         std::move(pending), WebviewKind::Child);
  };
  if (auto sent = send_user_message(*context, message::CreateWebview{window_id, std::move(create)});
      !sent) {
    return std::unexpected(sent.error());
  }
  return DetachedWebview{label, WebviewDispatch(context, shared_window_id, webview_id)};
}

// --- RuntimeHandle ---

RuntimeResult<void> RuntimeHandle::request_exit(std::int32_t code) const {
  return post_message(*m_context, message::RequestExit{code});
}

RuntimeResult<DetachedWindow> RuntimeHandle::create_window(PendingWindow pending) const {
  return create_window_with(m_context, std::move(pending));
}

RuntimeResult<DetachedWebview> RuntimeHandle::create_webview(WindowId window_id,
                                                             PendingWebview pending) const {
  return create_webview_with(m_context, window_id, std::move(pending));
}

RuntimeResult<void> RuntimeHandle::run_on_main_thread(std::move_only_function<void()> task) const {
  return send_user_message(*m_context, message::Task{std::move(task)});
}

RuntimeResult<void> RuntimeHandle::send_event(std::any message) const {
  return post_message(*m_context, message::UserEvent{std::move(message)});
}

RuntimeResult<std::optional<platform::Monitor>> RuntimeHandle::primary_monitor() const {
  auto context = m_context;
  return detail::request<std::optional<platform::Monitor>>(*m_context, [&](auto reply) {
    return Message(message::Task{[context, reply = std::move(reply)]() mutable {
      reply.send(context->event_loop().primary_monitor());
    }});
  });
}

RuntimeResult<std::vector<platform::Monitor>> RuntimeHandle::available_monitors() const {
  auto context = m_context;
  return detail::request<std::vector<platform::Monitor>>(*m_context, [&](auto reply) {
    return Message(message::Task{[context, reply = std::move(reply)]() mutable {
      reply.send(context->event_loop().available_monitors());
    }});
  });
}

RuntimeResult<std::optional<platform::Monitor>> RuntimeHandle::monitor_from_point(double x,
                                                                                 double y) const {
  auto monitors = available_monitors();
  if (!monitors) return std::unexpected(monitors.error());
  return find_monitor_at(*monitors, x, y);
}

RuntimeResult<PhysicalPosition<double>> RuntimeHandle::cursor_position() const {
  return detail::request_result<PhysicalPosition<double>>(*m_context, [](auto reply) {
    return Message(message::EventLoopWindowTarget{
        event_loop_target_message::CursorPosition{std::move(reply)}});
  });
}

RuntimeResult<void> RuntimeHandle::set_theme(std::optional<platform::Theme> theme) const {
  return send_user_message(*m_context,
                           message::EventLoopWindowTarget{event_loop_target_message::SetTheme{theme}});
}

RuntimeResult<void> RuntimeHandle::show() const {
  return send_user_message(*m_context, message::Application{application_message::Show{}});
}

RuntimeResult<void> RuntimeHandle::hide() const {
  return send_user_message(*m_context, message::Application{application_message::Hide{}});
}

RuntimeResult<void> RuntimeHandle::set_activation_policy(platform::ActivationPolicy policy) const {
  return send_user_message(*m_context, message::SetActivationPolicy{policy});
}

RuntimeResult<void> RuntimeHandle::set_dock_visibility(bool visible) const {
  return send_user_message(*m_context, message::SetDockVisibility{visible});
}

RuntimeResult<std::vector<platform::DataStoreIdentifier>>
RuntimeHandle::fetch_data_store_identifiers() const {
  return detail::request_result<std::vector<platform::DataStoreIdentifier>>(
      *m_context, [](auto reply) {
        return Message(message::Application{application_message::FetchDataStoreIdentifiers{
            [reply = std::move(reply)](auto result) mutable { reply.send(std::move(result)); }}});
      });
}

RuntimeResult<void> RuntimeHandle::remove_data_store(const platform::DataStoreIdentifier& id) const {
  return detail::request_result<void>(*m_context, [&](auto reply) {
    return Message(message::Application{application_message::RemoveDataStore{
        id, [reply = std::move(reply)](auto result) mutable { reply.send(std::move(result)); }}});
  });
}

// --- WindowDispatch ---

RuntimeResult<void> WindowDispatch::send(WindowMessage message) const {
  const bool posted_only = std::holds_alternative<window_message::Close>(message) ||
                           std::holds_alternative<window_message::Destroy>(message) ||
                           std::holds_alternative<window_message::AddEventListener>(message);
  Message m = message::Window{m_window_id, std::move(message)};
  return posted_only ? post_message(*m_context, std::move(m))
                     : send_user_message(*m_context, std::move(m));
}

RuntimeResult<std::optional<platform::Monitor>> WindowDispatch::monitor_from_point(double x,
                                                                                  double y) const {
  return detail::request<std::optional<platform::Monitor>>(*m_context, [&](auto reply) {
    return Message(message::Window{
        m_window_id, WindowMessage(window_message::MonitorFromPoint{x, y, std::move(reply)})});
  });
}

ListenerId WindowDispatch::on_window_event(WindowEventListener listener) const {
  const ListenerId id = m_context->next_window_listener_id();
  // A failed post drops the listener; there is no window left to listen to.
  (void)post_message(*m_context, message::Window{m_window_id, window_message::AddEventListener{
                                                                  id, std::move(listener)}});
  return id;
}

RuntimeResult<DetachedWindow> WindowDispatch::create_window(PendingWindow pending) const {
  return create_window_with(m_context, std::move(pending));
}

RuntimeResult<DetachedWebview> WindowDispatch::create_webview(PendingWebview pending) const {
  return create_webview_with(m_context, m_window_id, std::move(pending));
}

// --- WebviewDispatch ---

RuntimeResult<void> WebviewDispatch::send(WebviewMessage message) const {
  const bool posted_only = std::holds_alternative<webview_message::AddEventListener>(message);
  Message m = message::Webview{window_id(), m_webview_id, std::move(message)};
  return posted_only ? post_message(*m_context, std::move(m))
                     : send_user_message(*m_context, std::move(m));
}

ListenerId WebviewDispatch::on_webview_event(WebviewEventListener listener) const {
  const ListenerId id = m_context->next_webview_listener_id();
  (void)send(webview_message::AddEventListener{id, std::move(listener)});
  return id;
}

RuntimeResult<void> WebviewDispatch::eval_script(std::string script) const {
  return send(webview_message::EvaluateScript{std::move(script)});
}

template <typename T, typename MessageType>
static RuntimeResult<T> webview_request(const WebviewDispatch& dispatch) {
  return detail::request_result<T>(*dispatch.context(), [&](auto reply) {
    return Message(message::Webview{dispatch.window_id(), dispatch.webview_id(),
                                    WebviewMessage(MessageType{std::move(reply)})});
  });
}

RuntimeResult<std::string> WebviewDispatch::url() const {
  return webview_request<std::string, webview_message::Url>(*this);
}

RuntimeResult<Rect> WebviewDispatch::bounds() const {
  return webview_request<Rect, webview_message::Bounds>(*this);
}

RuntimeResult<PhysicalPosition<std::int32_t>> WebviewDispatch::position() const {
  return webview_request<PhysicalPosition<std::int32_t>, webview_message::Position>(*this);
}

RuntimeResult<PhysicalSize<std::uint32_t>> WebviewDispatch::size() const {
  return webview_request<PhysicalSize<std::uint32_t>, webview_message::Size>(*this);
}

RuntimeResult<std::vector<platform::Cookie>> WebviewDispatch::cookies() const {
  return webview_request<std::vector<platform::Cookie>, webview_message::Cookies>(*this);
}

RuntimeResult<std::vector<platform::Cookie>> WebviewDispatch::cookies_for_url(std::string url) const {
  return detail::request_result<std::vector<platform::Cookie>>(*m_context, [&](auto reply) {
    return Message(message::Webview{
        window_id(), m_webview_id,
        WebviewMessage(webview_message::CookiesForUrl{std::move(url), std::move(reply)})});
  });
}

RuntimeResult<void> WebviewDispatch::reparent(WindowId new_window_id) const {
  auto result = detail::request_result<void>(*m_context, [&](auto reply) {
    return Message(message::Webview{
        window_id(), m_webview_id,
        WebviewMessage(webview_message::Reparent{new_window_id, std::move(reply)})});
  });
  // The main thread has already pointed the shared window id at the new window.
  return result;
}

}  // namespace arvel::runtime
