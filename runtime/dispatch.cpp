/*
 * Carries calls from any thread to the main thread, where windows and web views live.
 * RuntimeHandle, WindowDispatch and WebviewDispatch each wrap an operation in a task that looks up
 * its target by id only when it runs, so an operation on a window or web view that is gone by then
 * is dropped without error. A task runs inline when the caller is already on the main thread;
 * otherwise it is sent through the context's proxy as a posted message, and the result only says
 * whether it was queued. Creation hands back detached handles at once with ids reserved up front,
 * while the native objects are built later on the main thread. Web view handles reach their window
 * through a shared window id that reparenting updates, so existing handles follow a moved web
 * view.
 */
#include "runtime/dispatch.h"

#include <algorithm>

#include "runtime/log_target.h"
#include "runtime/pending.h"
#include "runtime/platform/app_chrome.h"
#include "runtime/platform/native_webview.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/web_engine.h"
#include "runtime/platform/window_system.h"
#include "runtime/posted.h"
#include "runtime/runtime_context.h"
#include "runtime/window_creation.h"
#include "runtime/window_inner_size.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel::runtime {
namespace {

// The one error returned when the proxy refuses a posted message.
RuntimeError failed_to_send() {
  return RuntimeError(RuntimeError::Kind::FailedToSendMessage);
}

// The window's entry, when it still has its native window.
WindowWrapper* find_window(RuntimeContext& context, WindowId id) {
  // Returns null both for an unknown id and for an entry whose native window has been released, so
  // callers can dereference entry->window without a further check.
  auto& windows = context.windows();
  auto it = windows.find(id);
  if (it == windows.end() || !it->second.window) return nullptr;
  return &it->second;
}

// The web view's entry in its window's list, and the window's.
std::pair<WindowWrapper*, WebviewWrapper*> find_webview(RuntimeContext& context, WindowId window_id,
                                                        WebviewId webview_id) {
  // Unlike find_window, this does not check the window's native window. The window pointer is
  // non-null whenever the web view pointer is, but its native window may be null, which is why web
  // view operations test w.window.
  auto& windows = context.windows();
  auto it = windows.find(window_id);
  if (it == windows.end()) return {nullptr, nullptr};
  auto& list = it->second.webviews;
  auto wv =
      std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.id == webview_id; });
  if (wv == list.end()) return {&it->second, nullptr};
  return {&it->second, &*wv};
}

// Reads the stored auto-resize bounds under the entry's mutex, then releases the lock while
// querying the web view and window, and takes it again only to store the result. No stored bounds
// means auto-resize is off and nothing changes.
void apply_auto_resize_bounds(WebviewWrapper& webview, platform::NativeWindow& window) {
  std::optional<WebviewBounds> bounds;
  {
    std::lock_guard lock(webview.auto_resize->first);
    bounds = webview.auto_resize->second;
  }
  if (!bounds) return;
  auto current = webview.webview->bounds();
  // A failed bounds query leaves the stored auto-resize bounds as they were.
  if (!current) return log::error(k_target, "failed to get webview bounds: {}", current.error());
  const double scale = window.scale_factor();
  const auto updated = auto_resize_bounds(*current, to_logical(window.inner_size(), scale), scale);
  std::lock_guard lock(webview.auto_resize->first);
  webview.auto_resize->second = updated;
}

// Window creation shared by the runtime handle and window dispatchers.
RuntimeResult<DetachedWindow> create_window_with(const std::shared_ptr<RuntimeContext>& context,
                                                 PendingWindow pending) {
  // Ids are reserved on the calling thread before posting, so the handles returned below already
  // name the window and web view that the main-thread task will insert.
  const WindowId window_id = context->next_window_id();
  std::optional<WebviewId> webview_id;
  if (pending.webview) webview_id = context->next_webview_id();
  // The label and the https flag are copied out before pending is moved into the task, because the
  // returned handle needs them.
  const std::string label = pending.label;
  const bool use_https_scheme = pending.webview && pending.webview->attributes.use_https_scheme;
  std::optional<std::string> webview_label;
  if (pending.webview) webview_label = pending.webview->label;

  // The same shared id goes to the main-thread creation and to the returned WebviewDispatch, so a
  // later reparent that changes it is seen through this handle.
  auto shared_window_id = std::make_shared<SharedWindowId>(window_id);
  auto create = [pending = std::move(pending), window_id, webview_id,
                 shared_window_id](RuntimeContext& ctx) mutable {
    auto window = create_window_on_main_thread(ctx, window_id, webview_id, shared_window_id,
                                               std::move(pending));
    // A creation failure is only logged; the caller has already received handles whose operations
    // will then find no entry and do nothing.
    if (!window) {
      return log::error(k_target, "failed to create window: {}", window.error().message());
    }
    ctx.windows().insert_or_assign(window_id, std::move(*window));
  };
  // Only a failed send makes the call fail. On the main thread the window already exists when this
  // returns; elsewhere it is only queued.
  if (auto sent = run_on_main_thread(*context, std::move(create)); !sent) {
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

RuntimeResult<DetachedWebview> create_webview_with(const std::shared_ptr<RuntimeContext>& context,
                                                   WindowId window_id, PendingWebview pending) {
  // A new web view gets its own shared window id starting at window_id; it is not shared with the
  // window's other web views.
  const WebviewId webview_id = context->next_webview_id();
  const std::string label = pending.label;
  auto shared_window_id = std::make_shared<SharedWindowId>(window_id);
  auto create = [pending = std::move(pending), window_id, webview_id,
                 shared_window_id](RuntimeContext& ctx) mutable {
    WindowWrapper* window = find_window(ctx, window_id);
    // A window closed before the task runs makes the creation a no-op, and the returned handle
    // stays inert.
    if (window == nullptr) return;
    auto webview = create_webview_on_main_thread(ctx, *window, webview_id, shared_window_id,
                                                 std::move(pending), WebviewKind::Child);
    if (!webview) {
      return log::error(k_target, "failed to create webview: {}", webview.error().message());
    }
    // The creation may have run callbacks; look the window up again.
    window = find_window(ctx, window_id);
    if (window == nullptr) return;
    window->webviews.push_back(std::move(*webview));
    // The window is marked as having child web views once one has been added.
    window->has_children = true;
  };
  if (auto sent = run_on_main_thread(*context, std::move(create)); !sent) {
    return std::unexpected(sent.error());
  }
  return DetachedWebview{label, WebviewDispatch(context, shared_window_id, webview_id)};
}

}  // namespace

namespace dispatch_detail {
// Logs only a failed status, with the failure prefix joined directly to the error text, so callers
// pass a prefix that ends with ": ".
void log_failure(std::string_view failure, const std::expected<void, std::string>& status) {
  if (!status) log::error(k_target, "{}{}", failure, status.error());
}
}  // namespace dispatch_detail

// The only place a posted message enters the proxy; a refused send becomes FailedToSendMessage.
RuntimeResult<void> post(RuntimeContext& context, Posted message) {
  if (!context.proxy().send(std::make_unique<PostedPayload>(std::move(message)))) {
    return std::unexpected(failed_to_send());
  }
  return {};
}

RuntimeResult<void> run_on_main_thread(RuntimeContext& context,
                                       std::move_only_function<void(RuntimeContext&)> task) {
  // On the main thread the task runs synchronously before this returns, so its effects are visible
  // to the caller at once. Posting instead would defer them to a later turn of the loop.
  if (context.is_main_thread()) {
    task(context);
    return {};
  }
  return post(context, posted::Run{std::move(task)});
}

// --- RuntimeHandle ---

bool RuntimeHandle::is_main_thread() const {
  return m_context->is_main_thread();
}

// Gives each handle operation the context and its shell, without any window lookup.
RuntimeResult<void> RuntimeHandle::post(Op op) const {
  return runtime::run_on_main_thread(*m_context, [op = std::move(op)](RuntimeContext& c) mutable {
    ShellAccess access{c, c.shell()};
    op(access);
  });
}

RuntimeResult<void> RuntimeHandle::run_on_main_thread(std::move_only_function<void()> task) const {
  return runtime::run_on_main_thread(*m_context,
                                     [task = std::move(task)](RuntimeContext&) mutable { task(); });
}

// Exit is always posted, even from the main thread, so it is handled in the event loop rather than
// inside the caller.
RuntimeResult<void> RuntimeHandle::request_exit(std::int32_t code) const {
  return runtime::post(*m_context, posted::RequestExit{code});
}

RuntimeResult<DetachedWindow> RuntimeHandle::create_window(PendingWindow pending) const {
  return create_window_with(m_context, std::move(pending));
}

RuntimeResult<DetachedWebview> RuntimeHandle::create_webview(WindowId window_id,
                                                             PendingWebview pending) const {
  return create_webview_with(m_context, window_id, std::move(pending));
}

RuntimeResult<void> RuntimeHandle::send_event(std::any message) const {
  return runtime::post(*m_context, posted::UserEvent{std::move(message)});
}

RuntimeResult<std::optional<platform::Monitor>> RuntimeHandle::primary_monitor() const {
  return call([](ShellAccess& c) { return c.shell.window_system().primary_monitor(); });
}

RuntimeResult<std::vector<platform::Monitor>> RuntimeHandle::available_monitors() const {
  return call([](ShellAccess& c) { return c.shell.window_system().available_monitors(); });
}

RuntimeResult<std::optional<platform::Monitor>> RuntimeHandle::monitor_from_point(double x,
                                                                                 double y) const {
  // The list is fetched in one main-thread round trip, and the search by point then runs on the
  // calling thread. The window version below runs the search inside the main-thread task.
  auto monitors = ARVEL_TRY(available_monitors());
  return find_monitor_at(monitors, x, y);
}

RuntimeResult<PhysicalPosition<double>> RuntimeHandle::cursor_position() const {
  return call([](ShellAccess& c) { return c.shell.window_system().cursor_position(); });
}

RuntimeResult<void> RuntimeHandle::set_theme(std::optional<platform::Theme> theme) const {
  return post([theme](ShellAccess& c) { c.shell.chrome().set_theme(theme); });
}

RuntimeResult<void> RuntimeHandle::show() const {
  return post([](ShellAccess& c) { c.shell.chrome().show_application(); });
}

RuntimeResult<void> RuntimeHandle::hide() const {
  return post([](ShellAccess& c) { c.shell.chrome().hide_application(); });
}

RuntimeResult<void> RuntimeHandle::set_activation_policy(platform::ActivationPolicy policy) const {
  return post([policy](ShellAccess& c) { c.shell.chrome().set_activation_policy(policy); });
}

RuntimeResult<void> RuntimeHandle::set_dock_visibility(bool visible) const {
  return post([visible](ShellAccess& c) { c.shell.chrome().set_dock_visibility(visible); });
}

RuntimeResult<std::vector<platform::DataStoreIdentifier>>
RuntimeHandle::fetch_data_store_identifiers() const {
  using Identifiers = std::vector<platform::DataStoreIdentifier>;
  // The store answers through a callback: a failure is logged and sent to the reply as a shell
  // error, and a success sends the identifiers.
  return dispatch_detail::call_async<Identifiers, ShellAccess>(
      is_main_thread(),
      [](ShellAccess& c, auto reply) {
        c.shell.web().fetch_data_store_identifiers([reply](auto result) {
          if (!result) {
            log::error(k_target, "failed to fetch data store identifiers: {}", result.error());
            // Returning here keeps the success send below from also running after an error reply.
            return reply->send(std::unexpected(RuntimeError::shell(std::move(result).error())));
          }
          reply->send(std::move(*result));
        });
      },
      [this](Op op) { return post(std::move(op)); });
}

RuntimeResult<void> RuntimeHandle::remove_data_store(const platform::DataStoreIdentifier& id) const {
  // Only on the main thread elsewhere; here the store's answer would come on a later turn, so a
  // main-thread caller gets the same refusal as the other asynchronous calls.
  return dispatch_detail::call_async<void, ShellAccess>(
      is_main_thread(),
      [id](ShellAccess& c, auto reply) {
        c.shell.web().remove_data_store(id, [reply](auto result) {
          if (!result) {
            // The page is told the kind; the log says why.
            log::error(k_target, "failed to remove data store: {}", result.error());
            // The error keeps its kind for the caller, and the store's text also goes to the log.
            return reply->send(std::unexpected(
                RuntimeError(RuntimeError::Kind::FailedToRemoveDataStore, result.error())));
          }
          reply->send({});
        });
      },
      [this](Op op) { return post(std::move(op)); });
}

// --- WindowDispatch ---

RuntimeResult<void> WindowDispatch::post(Op op) const {
  // The window is looked up when the task runs, not when it is posted, so an operation on a window
  // closed in between is dropped while the call still reports success.
  return run_on_main_thread(
      *m_context, [id = m_window_id, op = std::move(op)](RuntimeContext& context) mutable {
        WindowWrapper* entry = find_window(context, id);
        if (entry == nullptr) return;
        // Kept alive for the whole operation, even if the operation makes the shell drop the
        // window.
        const std::shared_ptr<platform::NativeWindow> window = entry->window;
        WindowAccess access{context, *entry, *window, context.shell()};
        op(access);
      });
}

RuntimeResult<void> WindowDispatch::set_flag(platform::WindowFlag flag, bool on) const {
  return post([flag, on](WindowAccess& w) {
    // A failed flag change is only logged; the caller's result only tells whether the operation
    // was queued.
    if (auto set = w.window.set_flag(flag, on); !set) {
      log::error(k_target, "failed to set {}: {}", platform::window_flag_name(flag), set.error());
    }
  });
}

RuntimeResult<PhysicalSize<std::uint32_t>> WindowDispatch::inner_size() const {
  return call([](WindowAccess& w) { return window_inner_size(w.entry); });
}

RuntimeResult<std::optional<platform::Monitor>> WindowDispatch::primary_monitor() const {
  return call([](WindowAccess& w) { return w.shell.window_system().primary_monitor(); });
}

RuntimeResult<std::vector<platform::Monitor>> WindowDispatch::available_monitors() const {
  return call([](WindowAccess& w) { return w.shell.window_system().available_monitors(); });
}

RuntimeResult<std::optional<platform::Monitor>> WindowDispatch::monitor_from_point(double x,
                                                                                  double y) const {
  return call([x, y](WindowAccess& w) {
    return find_monitor_at(w.shell.window_system().available_monitors(), x, y);
  });
}

RuntimeResult<void> WindowDispatch::close() const {
  // Close and destroy are posted as distinct messages, so the event loop can treat a close request
  // differently from a destruction.
  return runtime::post(*m_context, posted::CloseWindow{m_window_id});
}

RuntimeResult<void> WindowDispatch::destroy() const {
  return runtime::post(*m_context, posted::DestroyWindow{m_window_id});
}

ListenerId WindowDispatch::on_window_event(WindowEventListener listener) const {
  // The id is reserved and returned at once, before the listener is registered. A listener added
  // on a later turn misses any events fired before then.
  const ListenerId id = m_context->next_window_listener_id();
  // Posted even from the main thread, so that a listener added by a listener takes part from the
  // next event on. A failed post drops the listener: there is no window left to listen to.
  (void)runtime::post(
      *m_context, posted::Run{[window_id = m_window_id, id,
                               listener = std::move(listener)](RuntimeContext& context) mutable {
        WindowWrapper* entry = find_window(context, window_id);
        if (entry == nullptr) return;
        // Registration takes the listeners' mutex, since the listener table is guarded by it.
        std::lock_guard lock(entry->listeners->mutex);
        entry->listeners->listeners.emplace(id, std::move(listener));
      }});
  return id;
}

RuntimeResult<DetachedWindow> WindowDispatch::create_window(PendingWindow pending) const {
  return create_window_with(m_context, std::move(pending));
}

RuntimeResult<DetachedWebview> WindowDispatch::create_webview(PendingWebview pending) const {
  return create_webview_with(m_context, m_window_id, std::move(pending));
}

// --- WebviewDispatch ---

RuntimeResult<void> WebviewDispatch::post(Op op) const {
  return run_on_main_thread(*m_context, [shared_id = m_window_id, webview_id = m_webview_id,
                                         op = std::move(op)](RuntimeContext& context) mutable {
    // The window id is read from the shared id when the task runs, so after a reparent the
    // operation finds the web view in its new window.
    auto [window, entry] = find_webview(context, shared_id->get(), webview_id);
    if (entry == nullptr) return;
    // Both shared pointers keep the native objects alive for the whole operation, even if the
    // operation removes the entry from the list.
    const std::shared_ptr<platform::NativeWebview> webview = entry->webview;
    const std::shared_ptr<platform::NativeWindow> native_window = window->window;
    // The native window is passed as a possibly null pointer, because find_webview does not
    // require the window's native window to exist.
    WebviewAccess access{context, *window, *entry, *webview, native_window.get(), context.shell()};
    op(access);
  });
}

ListenerId WebviewDispatch::on_webview_event(WebviewEventListener listener) const {
  const ListenerId id = m_context->next_webview_listener_id();
  (void)runtime::post(
      *m_context, posted::Run{[shared_id = m_window_id, webview_id = m_webview_id, id,
                               listener = std::move(listener)](RuntimeContext& context) mutable {
        auto [window, entry] = find_webview(context, shared_id->get(), webview_id);
        if (entry == nullptr) return;
        std::lock_guard lock(entry->listeners->mutex);
        entry->listeners->listeners.emplace(id, std::move(listener));
      }});
  return id;
}

namespace {
// Hands a cookie list from the store to the waiting caller.
template <typename Reply>
auto answer_cookies(Reply reply) {
  // The reply is captured by copy, so the store may call back after this task has returned. An
  // error becomes a shell error, and a success sends the cookie list.
  return [reply](std::expected<std::vector<platform::Cookie>, std::string> result) {
    if (!result)
      return reply->send(std::unexpected(RuntimeError::shell(std::move(result).error())));
    reply->send(std::move(*result));
  };
}
}  // namespace

RuntimeResult<std::vector<platform::Cookie>> WebviewDispatch::cookies_for_url(
    std::string url) const {
  return dispatch_detail::call_async<std::vector<platform::Cookie>, WebviewAccess>(
      m_context->is_main_thread(),
      [url = std::move(url)](WebviewAccess& w, auto reply) {
        w.webview.cookies_for_url(url, answer_cookies(std::move(reply)));
      },
      [this](Op op) { return post(std::move(op)); });
}

RuntimeResult<std::vector<platform::Cookie>> WebviewDispatch::cookies() const {
  return dispatch_detail::call_async<std::vector<platform::Cookie>, WebviewAccess>(
      m_context->is_main_thread(),
      [](WebviewAccess& w, auto reply) { w.webview.cookies(answer_cookies(std::move(reply))); },
      [this](Op op) { return post(std::move(op)); });
}

RuntimeResult<void> WebviewDispatch::set_cookie(platform::Cookie cookie) const {
  return post([cookie = std::move(cookie)](WebviewAccess& w) {
    // Cookie changes are fire-and-forget: the store's answer is only logged, and the caller learns
    // only whether the operation was queued.
    w.webview.set_cookie(cookie, [](std::expected<void, std::string> done) {
      dispatch_detail::log_failure("failed to set webview cookie: ", done);
    });
  });
}

RuntimeResult<void> WebviewDispatch::delete_cookie(platform::Cookie cookie) const {
  return post([cookie = std::move(cookie)](WebviewAccess& w) {
    w.webview.delete_cookie(cookie, [](std::expected<void, std::string> done) {
      dispatch_detail::log_failure("failed to delete webview cookie: ", done);
    });
  });
}

RuntimeResult<void> WebviewDispatch::eval_script(std::string script) const {
  return attempt("failed to evaluate script: ", &platform::NativeWebview::evaluate_script,
                 std::move(script));
}

RuntimeResult<void> WebviewDispatch::navigate(std::string url) const {
  return post([url = std::move(url)](WebviewAccess& w) {
    // A failed load is logged with the URL and not returned to the caller.
    if (auto loaded = w.webview.load_url(url); !loaded) {
      log::error(k_target, "failed to navigate to url {}: {}", url, loaded.error());
    }
  });
}

RuntimeResult<Rect> WebviewDispatch::bounds() const {
  return get(&platform::NativeWebview::bounds);
}

RuntimeResult<PhysicalPosition<std::int32_t>> WebviewDispatch::position() const {
  return call([](WebviewAccess& w) -> RuntimeResult<PhysicalPosition<std::int32_t>> {
    auto bounds = w.webview.bounds();
    if (!bounds) return std::unexpected(RuntimeError::shell(std::move(bounds).error()));
    // Converted with the native window's scale factor, or 1.0 for a web view without one. For
    // example, a logical position (10, 20) at scale 2 gives (20, 40).
    return bounds->position.to_physical(w.window ? w.window->scale_factor() : 1.0);
  });
}

RuntimeResult<PhysicalSize<std::uint32_t>> WebviewDispatch::size() const {
  return call([](WebviewAccess& w) -> RuntimeResult<PhysicalSize<std::uint32_t>> {
    auto bounds = w.webview.bounds();
    if (!bounds) return std::unexpected(RuntimeError::shell(std::move(bounds).error()));
    return bounds->size.to_physical(w.window ? w.window->scale_factor() : 1.0);
  });
}

namespace {
// Replaces what `change` changes of the current bounds, then lets auto-resize bounds follow.
template <typename Change>
WebviewDispatch::Op change_bounds(std::string_view failure, Change change) {
  // Read, change, write: if the current bounds cannot be read, nothing is set. Auto-resize bounds
  // are recomputed only after a successful set on a web view that has a native window.
  return [failure, change = std::move(change)](WebviewAccess& w) {
    auto current = w.webview.bounds();
    if (!current) return log::error(k_target, "failed to get webview bounds: {}", current.error());
    Rect bounds = *current;
    change(bounds);
    if (auto set = w.webview.set_bounds(bounds); !set) {
      return log::error(k_target, "{}{}", failure, set.error());
    }
    if (w.window) apply_auto_resize_bounds(w.entry, *w.window);
  };
}
}  // namespace

RuntimeResult<void> WebviewDispatch::set_position(Position position) const {
  // Only the position is replaced; the size read from the current bounds is kept.
  return post(change_bounds("failed to set webview position: ",
                            [position](Rect& bounds) { bounds.position = position; }));
}

RuntimeResult<void> WebviewDispatch::set_size(Size size) const {
  return post(
      change_bounds("failed to set webview size: ", [size](Rect& bounds) { bounds.size = size; }));
}

RuntimeResult<void> WebviewDispatch::set_bounds(Rect bounds) const {
  // The whole rectangle is replaced, but it still goes through the read first, so an unreadable
  // web view gets no new bounds.
  return post(change_bounds("failed to set webview bounds: ",
                            [bounds](Rect& current) { current = bounds; }));
}

// Turning auto-resize on stores bounds computed from the current bounds and the window's logical
// inner size. Turning it off, or having no native window, stores nothing, which disables it. A
// failed bounds query returns before the lock and leaves the old setting.
RuntimeResult<void> WebviewDispatch::set_auto_resize(bool auto_resize) const {
  return post([auto_resize](WebviewAccess& w) {
    std::optional<WebviewBounds> bounds;
    if (auto_resize && w.window) {
      auto current = w.webview.bounds();
      if (!current)
        return log::error(k_target, "failed to get webview bounds: {}", current.error());
      const double scale = w.window->scale_factor();
      bounds = auto_resize_bounds(*current, to_logical(w.window->inner_size(), scale), scale);
    }
    std::lock_guard lock(w.entry.auto_resize->first);
    w.entry.auto_resize->second = bounds;
  });
}

RuntimeResult<void> WebviewDispatch::close() const {
  return post([](WebviewAccess& w) {
    auto& list = w.window_entry.webviews;
    // Entries are matched by address, not by id, so exactly the entry this operation was given is
    // removed.
    std::erase_if(list, [&](const WebviewWrapper& entry) { return &entry == &w.entry; });
  });
}

RuntimeResult<void> WebviewDispatch::reparent(WindowId new_window_id) const {
  // The web view leaves its window's list; the access it ran with is not used afterwards.
  return call([new_window_id](WebviewAccess& w) -> RuntimeResult<void> {
    auto fail = [](RuntimeError error) -> RuntimeResult<void> {
      log::error(k_target, "failed to reparent webview: {}", error.message());
      return std::unexpected(std::move(error));
    };
    WindowWrapper* target = find_window(w.context, new_window_id);
    // find_window also treats a window without a native window as not found.
    if (target == nullptr) return fail(RuntimeError(RuntimeError::Kind::WindowNotFound));
    if (auto moved = w.webview.reparent(*target->window); !moved) {
      return fail(RuntimeError::shell(std::move(moved).error()));
    }
    auto& list = w.window_entry.webviews;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const WebviewWrapper& entry) { return &entry == &w.entry; });
    // The entry is moved out before erasing, because erasing destroys the wrapper in the list.
    WebviewWrapper wrapper = std::move(*it);
    list.erase(it);
    // Updating the shared id redirects every handle that holds it, so their later operations look
    // in the new window.
    wrapper.window_id->set(new_window_id);
    target->webviews.push_back(std::move(wrapper));
    return {};
  });
}

}  // namespace arvel::runtime
