#pragma once

// The one way into the main thread. A window, web view or shell operation is a callable that runs
// there with what it works on; from the main thread it runs at once, in the caller's stack, and
// from any other thread it is posted to the event loop. `call` also brings its result back:
//
//   auto title = window.get(&platform::NativeWindow::title);            // RuntimeResult<string>
//   window.set(&platform::NativeWindow::set_title, std::string("x"));   // posted
//   window.set_flag(platform::WindowFlag::Resizable, false);            // posted, failure logged
//   auto url = webview.get(&platform::NativeWebview::url);  // the shell's failure text as error
//   auto n = window.call([](WindowAccess& w) { return w.entry.webviews.size(); });
//
// A result of type `RuntimeResult<T>` is passed through; `std::expected<T, std::string>`, the
// shell's own outcome, turns its text into a `Shell` error. An operation whose window or web view
// is gone is dropped: `call` then answers `FailedToReceiveMessage`. The caller of `call` waits on
// a one-shot reply and must hold no lock the main thread may take.

#include <any>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "runtime/events.h"
#include "runtime/ids.h"
#include "runtime/oneshot.h"
#include "runtime/platform/types.h"
#include "runtime/platform/window_flag.h"

namespace arvel::runtime {

class RuntimeContext;
struct WindowWrapper;
struct WebviewWrapper;
struct PendingWindow;
struct PendingWebview;
struct DetachedWindow;
struct DetachedWebview;

namespace platform {
class NativeWindow;
class NativeWebview;
class Shell;
}  // namespace platform

// What an application-wide operation works with on the main thread.
struct ShellAccess {
  RuntimeContext& context;  // its windows map and stores
  platform::Shell& shell;
};

// What a window operation works with on the main thread.
struct WindowAccess {
  RuntimeContext& context;
  WindowWrapper& entry;  // the runtime's record: label, web views, listeners
  platform::NativeWindow& window;
  platform::Shell& shell;
};

// What a web-view operation works with on the main thread.
struct WebviewAccess {
  RuntimeContext& context;
  WindowWrapper& window_entry;  // the window the web view is in
  WebviewWrapper& entry;
  platform::NativeWebview& webview;
  platform::NativeWindow* window;  // null once the window has closed
  platform::Shell& shell;
};

namespace dispatch_detail {

// What the caller of `call` receives for an operation returning `R`.
template <typename R>
struct Settle {
  using Value = R;
  static RuntimeResult<R> from(R&& value) { return std::move(value); }
};
template <>
struct Settle<void> {
  using Value = void;
};
template <typename T>
struct Settle<RuntimeResult<T>> {
  using Value = T;
  static RuntimeResult<T> from(RuntimeResult<T>&& result) { return std::move(result); }
};
template <typename T>
struct Settle<std::expected<T, std::string>> {
  using Value = T;
  static RuntimeResult<T> from(std::expected<T, std::string>&& result) {
    if (!result) return std::unexpected(RuntimeError::shell(std::move(result).error()));
    if constexpr (std::is_void_v<T>) {
      return {};
    } else {
      return std::move(*result);
    }
  }
};

template <typename F, typename Access>
using ValueOf = typename Settle<std::invoke_result_t<F&, Access&>>::Value;

// The answer to a sent operation: what it replied, or why there is none.
template <typename T>
RuntimeResult<T> await(RuntimeResult<void> sent, oneshot::Receiver<RuntimeResult<T>>& answer) {
  if (!sent) return std::unexpected(std::move(sent).error());
  if (auto value = answer.recv()) return std::move(*value);
  return std::unexpected(RuntimeError(RuntimeError::Kind::FailedToReceiveMessage));
}

// Sends `op` through `send` wrapped so that it replies, and waits for the reply.
template <typename Access, typename F, typename Send>
RuntimeResult<ValueOf<F, Access>> call(F&& op, const Send& send) {
  using R = std::invoke_result_t<F&, Access&>;
  using T = ValueOf<F, Access>;
  auto [reply, answer] = oneshot::channel<RuntimeResult<T>>();
  auto sent = send([op = std::forward<F>(op), reply = std::move(reply)](Access& access) mutable {
    if constexpr (std::is_void_v<R>) {
      op(access);
      reply.send(RuntimeResult<void>{});
    } else {
      reply.send(Settle<R>::from(op(access)));
    }
  });
  return await<T>(std::move(sent), answer);
}

// Sends `op` through `send`; `op` receives the reply's sending end and hands it to a shell
// operation that answers through a callback, possibly on a later turn of the loop. Waits for the
// reply, except on the main thread: there the loop that would answer is the caller's own, so an
// answer that has not come by the time `op` returned is `WouldBlockMainThread`, never a nested
// loop or a wait for ever.
template <typename T, typename Access, typename Send, typename Op>
RuntimeResult<T> call_async(bool on_main_thread, Op op, const Send& send) {
  auto [reply, answer] = oneshot::channel<RuntimeResult<T>>();
  auto sent = send([op = std::move(op), reply = std::move(reply)](Access& access) mutable {
    op(access, std::make_shared<oneshot::Sender<RuntimeResult<T>>>(std::move(reply)));
  });
  if (sent && on_main_thread && !answer.ready()) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::WouldBlockMainThread));
  }
  return await<T>(std::move(sent), answer);
}

// Writes `failure` and the shell's text to the log when `status` failed.
void log_failure(std::string_view failure, const std::expected<void, std::string>& status);

}  // namespace dispatch_detail

// Application-wide operations and window creation. Cheap to copy; usable from any thread.
class RuntimeHandle {
 public:
  using Op = std::move_only_function<void(ShellAccess&)>;

  explicit RuntimeHandle(std::shared_ptr<RuntimeContext> context) : m_context(std::move(context)) {}

  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }
  [[nodiscard]] bool is_main_thread() const;

  // Runs `op` with the shell on the main thread: at once when called there (it has run when
  // this returns), posted otherwise. `FailedToSendMessage` when the loop has ended.
  RuntimeResult<void> post(Op op) const;
  template <typename F>
  RuntimeResult<dispatch_detail::ValueOf<F, ShellAccess>> call(F op) const {
    return dispatch_detail::call<ShellAccess>(std::move(op),
                                              [this](Op o) { return post(std::move(o)); });
  }
  RuntimeResult<void> run_on_main_thread(std::move_only_function<void()> task) const;

  // Always posted: the event handler raises the exit-requested event with `code`.
  RuntimeResult<void> request_exit(std::int32_t code) const;
  RuntimeResult<DetachedWindow> create_window(PendingWindow pending) const;
  RuntimeResult<DetachedWebview> create_webview(WindowId window_id, PendingWebview pending) const;
  // Always posted; delivered to the application callback as a user run event.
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
  // The store answers on a later turn of the loop: from the main thread these fail with
  // `WouldBlockMainThread` (see `call_async`).
  RuntimeResult<std::vector<platform::DataStoreIdentifier>> fetch_data_store_identifiers() const;
  RuntimeResult<void> remove_data_store(const platform::DataStoreIdentifier& id) const;

 private:
  std::shared_ptr<RuntimeContext> m_context;
};

// Operations on one window. Cheap to copy; usable from any thread.
class WindowDispatch {
 public:
  using Op = std::move_only_function<void(WindowAccess&)>;

  WindowDispatch(std::shared_ptr<RuntimeContext> context, WindowId window_id)
      : m_context(std::move(context)), m_window_id(window_id) {}

  [[nodiscard]] WindowId window_id() const { return m_window_id; }
  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }

  // Runs `op` with the window on the main thread. A window that is gone, or whose native window
  // has closed, drops it.
  RuntimeResult<void> post(Op op) const;
  // Runs `op` like `post` and waits for what it returns.
  template <typename F>
  RuntimeResult<dispatch_detail::ValueOf<F, WindowAccess>> call(F op) const {
    return dispatch_detail::call<WindowAccess>(std::move(op),
                                               [this](Op o) { return post(std::move(o)); });
  }

  // A getter of the native window, with its arguments: `get(&NativeWindow::flag, flag)`.
  template <typename R, typename... P, typename... A>
  auto get(R (platform::NativeWindow::*member)(P...) const, A... args) const {
    return call([member, args...](WindowAccess& w) { return (w.window.*member)(args...); });
  }
  // A setter or action of the native window, posted.
  template <typename... P, typename... A>
  RuntimeResult<void> set(void (platform::NativeWindow::*member)(P...), A... args) const {
    return post(
        [member, args...](WindowAccess& w) mutable { (w.window.*member)(std::move(args)...); });
  }
  // A setter or action that may fail, posted; the shell's text is logged after `failure`.
  template <typename... P, typename... A>
  RuntimeResult<void> attempt(
      std::string_view failure,
      std::expected<void, std::string> (platform::NativeWindow::*member)(P...), A... args) const {
    return post([failure, member, args...](WindowAccess& w) mutable {
      dispatch_detail::log_failure(failure, (w.window.*member)(std::move(args)...));
    });
  }

  // Changes a boolean attribute; a failure is logged as "failed to set <flag>: ".
  RuntimeResult<void> set_flag(platform::WindowFlag flag, bool on) const;
  // The inner size by the runtime's rule: the single content web view's frame, or the window's
  // content area when it has several web views or none.
  RuntimeResult<PhysicalSize<std::uint32_t>> inner_size() const;
  RuntimeResult<std::optional<platform::Monitor>> primary_monitor() const;
  RuntimeResult<std::vector<platform::Monitor>> available_monitors() const;
  RuntimeResult<std::optional<platform::Monitor>> monitor_from_point(double x, double y) const;

  // Always posted: the close-request flow (listeners may keep the window open), or closing at
  // once.
  RuntimeResult<void> close() const;
  RuntimeResult<void> destroy() const;
  // Always posted; returns the listener's id at once. The listener takes part from the event
  // after the loop handled the post; a failed post drops it.
  ListenerId on_window_event(WindowEventListener listener) const;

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
  using Op = std::move_only_function<void(WebviewAccess&)>;

  WebviewDispatch(std::shared_ptr<RuntimeContext> context, std::shared_ptr<SharedWindowId> window_id,
                  WebviewId webview_id)
      : m_context(std::move(context)), m_window_id(std::move(window_id)), m_webview_id(webview_id) {}

  [[nodiscard]] WindowId window_id() const { return m_window_id->get(); }
  [[nodiscard]] WebviewId webview_id() const { return m_webview_id; }
  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }
  [[nodiscard]] const std::shared_ptr<SharedWindowId>& shared_window_id() const {
    return m_window_id;
  }

  // Runs `op` with the web view on the main thread; a web view that is gone drops it.
  RuntimeResult<void> post(Op op) const;
  template <typename F>
  RuntimeResult<dispatch_detail::ValueOf<F, WebviewAccess>> call(F op) const {
    return dispatch_detail::call<WebviewAccess>(std::move(op),
                                                [this](Op o) { return post(std::move(o)); });
  }

  // A getter of the native web view: its failure text comes back as a `Shell` error.
  template <typename R, typename... P, typename... A>
  auto get(R (platform::NativeWebview::*member)(P...), A... args) const {
    return call([member, args...](WebviewAccess& w) { return (w.webview.*member)(args...); });
  }
  // A setter or action that may fail, posted; the shell's text is logged after `failure`.
  template <typename... P, typename... A>
  RuntimeResult<void> attempt(
      std::string_view failure,
      std::expected<void, std::string> (platform::NativeWebview::*member)(P...), A... args) const {
    return post([failure, member, args...](WebviewAccess& w) mutable {
      dispatch_detail::log_failure(failure, (w.webview.*member)(std::move(args)...));
    });
  }

  // Always posted; returns the listener's id at once.
  ListenerId on_webview_event(WebviewEventListener listener) const;

  // The cookies of the web view's store, for `url` or all of them. The store answers on a later
  // turn of the loop: from the main thread these fail with `WouldBlockMainThread` (see
  // `call_async`); from any other thread they wait for the answer.
  RuntimeResult<std::vector<platform::Cookie>> cookies_for_url(std::string url) const;
  RuntimeResult<std::vector<platform::Cookie>> cookies() const;
  // Posted; a failure is logged as "failed to set webview cookie: " or "failed to delete webview
  // cookie: " and the shell's text.
  RuntimeResult<void> set_cookie(platform::Cookie cookie) const;
  RuntimeResult<void> delete_cookie(platform::Cookie cookie) const;

  // Evaluates `script` at once, ahead of anything the framework has queued for the page; code
  // above the shell uses the web view's ordered queue instead (`arvel::Webview::eval`).
  RuntimeResult<void> eval_script(std::string script) const;
  RuntimeResult<void> navigate(std::string url) const;
  // Bounds in the window's content area; position and size read back physical.
  RuntimeResult<Rect> bounds() const;
  RuntimeResult<PhysicalPosition<std::int32_t>> position() const;
  RuntimeResult<PhysicalSize<std::uint32_t>> size() const;
  // The current bounds with the position, the size or both replaced; auto-resize bounds, when
  // set, follow.
  RuntimeResult<void> set_position(Position position) const;
  RuntimeResult<void> set_size(Size size) const;
  RuntimeResult<void> set_bounds(Rect bounds) const;
  // Keeps the web view's share of its window's content area as the window resizes, or stops.
  RuntimeResult<void> set_auto_resize(bool auto_resize) const;
  // Removes the web view from its window and drops it.
  RuntimeResult<void> close() const;
  // Moves the web view into another window; afterwards this dispatcher addresses that window.
  RuntimeResult<void> reparent(WindowId window_id) const;

 private:
  std::shared_ptr<RuntimeContext> m_context;
  std::shared_ptr<SharedWindowId> m_window_id;
  WebviewId m_webview_id;
};

}  // namespace arvel::runtime
