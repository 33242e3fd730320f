/*
 * Owns the shell and the shared RuntimeContext, and turns each shell event into application
 * callbacks and listener calls. run, run_return and pump all wrap handle_event in a guarded
 * handler; handle_event dispatches loop events, posted messages and native window events. A close
 * goes through close_request_flow, where listeners and the callback may prevent it, then
 * close_window asks the shell to close. The map entry is erased only when the shell reports the
 * window destroyed, and erasing the last one raises an exit request. m_exiting keeps the loop from
 * being set back to waiting once exit is chosen.
 */
#include "runtime/runtime.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/log_target.h"
#include "runtime/platform/web_engine.h"
#include "runtime/posted.h"
#include "runtime/runtime_context.h"
#include "runtime/window_inner_size.h"
#include "utils/guard_user_call.h"
#include "utils/log.h"

namespace arvel::runtime {
namespace {

// Calls every listener of `map` with `event`. The map's lock is held only to copy it: a listener
// may add listeners (posted) or create windows, and one that throws is logged without keeping
// the others from the event.
template <typename Event, typename Listeners>
void call_listeners(Listeners& map, const Event& event, std::string_view what) {
  // A snapshot of the listener values, copied under the lock so listeners run unlocked and may
  // change the map.
  std::vector<typename decltype(map.listeners)::mapped_type> listeners;
  {
    std::lock_guard lock(map.mutex);
    listeners.reserve(map.listeners.size());
    for (const auto& [id, listener] : map.listeners) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) {
    (void)guard_user_call(what, [&] { listener(event); });
  }
}

}  // namespace

Runtime::Runtime(std::unique_ptr<platform::Shell> shell) : m_shell(std::move(shell)) {
  // Whether the engine is installed is judged only by whether it reports a version; the proxy is
  // made here so other threads can post before the loop runs.
  const bool installed = m_shell->web().version().has_value();
  m_context = std::make_shared<RuntimeContext>(*m_shell, m_shell->loop().create_proxy(), installed);
}

Runtime::~Runtime() {
  // Taken out first: what the windows' handlers release may look the windows map up again.
  auto windows = std::move(m_context->windows());
  // The moved-from map is cleared so it is in a known empty state while the taken windows are
  // released.
  m_context->windows().clear();
  // Entries are destroyed here while the context's map is empty, so any lookup from their handlers
  // finds nothing.
  windows.clear();
}

void Runtime::run(Callback callback) {
  const int code = run_return(std::move(callback));
  // std::exit does not unwind the stack, so run never returns to its caller.
  std::exit(code);
}

int Runtime::run_return(Callback callback) {
  return m_shell->loop().run_return(loop_handler(callback));
}

std::optional<int> Runtime::pump(const Callback& callback) {
  return m_shell->loop().pump(loop_handler(callback));
}

platform::EventLoop::Handler Runtime::loop_handler(const Callback& callback) {
  // Nothing the handler throws reaches the loop, or the toolkit's C frames under it.
  return [this, &callback](platform::ShellEvent event, platform::ControlFlow& flow) {
    (void)guard_user_call("the runtime's event handler",
                          [&] { handle_event(std::move(event), flow, callback); });
  };
}

void Runtime::handle_event(platform::ShellEvent event, platform::ControlFlow& flow,
                           const Callback& callback) {
  // Each event resets the flow to wait, unless exit was already chosen, which would otherwise be
  // undone.
  if (!m_exiting) flow.set_wait();
  std::visit(
      [&](auto&& e) {
        using E = std::decay_t<decltype(e)>;
        namespace se = platform::shell_event;
        if constexpr (std::is_same_v<E, se::NewEvents>) {
          // Init yields Ready and Poll yields Resumed; other start causes raise nothing.
          if (e.cause == platform::StartCause::Init) {
            callback(run_events::Ready{});
          } else if (e.cause == platform::StartCause::Poll) {
            callback(run_events::Resumed{});
          }
        } else if constexpr (std::is_same_v<E, se::MainEventsCleared>) {
          callback(run_events::MainEventsCleared{});
        } else if constexpr (std::is_same_v<E, se::LoopDestroyed>) {
          callback(run_events::Exit{});
        } else if constexpr (std::is_same_v<E, se::Opened>) {
          callback(run_events::Opened{std::move(e.urls)});
        } else if constexpr (std::is_same_v<E, se::Reopen>) {
          callback(run_events::Reopen{e.has_visible_windows});
        } else if constexpr (std::is_same_v<E, se::UserEvent>) {
          // User payloads that are not a PostedPayload are ignored.
          auto* payload = dynamic_cast<PostedPayload*>(e.payload.get());
          if (payload != nullptr) handle_posted(*payload, flow, callback);
        } else if constexpr (std::is_same_v<E, se::WindowEvent>) {
          handle_window_event(e.window_id, std::move(e.event), flow, callback);
        }
      },
      std::move(event));
  // Latches exit once any step set it, including a listener or callback via posted requests.
  if (flow.is_exit()) m_exiting = true;
}

void Runtime::exit_requested(std::optional<std::int32_t> code, platform::ControlFlow& flow,
                             const Callback& callback) {
  auto signal = std::make_shared<PreventSignal>();
  callback(run_events::ExitRequested{code, signal});
  // Only an explicit true prevents the exit; no value or false lets it go ahead, with code 0 when
  // none was given.
  if (signal->try_recv() != std::optional<bool>(true)) {
    flow.set_exit(code.value_or(0));
    m_exiting = true;
  }
}

void Runtime::handle_posted(PostedPayload& payload, platform::ControlFlow& flow,
                            const Callback& callback) {
  auto& windows = m_context->windows();
  std::visit(
      [&](auto&& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, posted::Run>) {
          m.task(*m_context);
        } else if constexpr (std::is_same_v<M, posted::RequestExit>) {
          exit_requested(m.code, flow, callback);
        } else if constexpr (std::is_same_v<M, posted::CloseWindow>) {
          close_request_flow(m.window_id, callback);
        } else if constexpr (std::is_same_v<M, posted::DestroyWindow>) {
          close_window(m.window_id);
        } else if constexpr (std::is_same_v<M, posted::UserEvent>) {
          callback(run_events::UserEvent{std::move(m.message)});
        } else if constexpr (std::is_same_v<M, posted::WebviewEvent>) {
          // Events for a window or web view no longer in the map are dropped.
          auto it = windows.find(m.window_id);
          if (it == windows.end()) return;
          const auto& list = it->second.webviews;
          auto wv = std::find_if(list.begin(), list.end(),
                                 [&](const auto& w) { return w.id == m.webview_id; });
          if (wv == list.end()) return;
          // Copies, so that the callbacks may change the windows map.
          const std::string label = wv->label;
          const auto listeners = wv->listeners;
          // The application callback sees the event before the listeners do.
          callback(run_events::WebviewEvent{label, m.event});
          call_listeners(*listeners, m.event, "a webview listener");
        } else if constexpr (std::is_same_v<M, posted::WindowEvent>) {
          auto it = windows.find(m.window_id);
          if (it == windows.end()) return;
          const std::string label = it->second.label;
          const auto listeners = it->second.listeners;
          callback(run_events::WindowEvent{label, m.event});
          call_listeners(*listeners, m.event, "a window listener");
        }
      },
      std::move(payload.message));
}

void Runtime::handle_window_event(platform::NativeWindowId native_id,
                                  platform::ShellWindowEvent event, platform::ControlFlow& flow,
                                  const Callback& callback) {
  // Native windows the id store does not know are ignored.
  const auto window_id = m_context->window_id_store().get(native_id);
  if (!window_id) return;
  auto& windows = m_context->windows();
  namespace we = platform::window_event;

  // The event as listeners see it; close requests are raised by the close-request flow.
  std::optional<WindowEvent> converted;
  std::visit(
      [&](auto&& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, we::Resized>) {
          auto it = windows.find(*window_id);
          PhysicalSize<std::uint32_t> size = e.size;
          // The reported size is replaced by window_inner_size while the window is still held.
          if (it != windows.end() && it->second.window) size = window_inner_size(it->second);
          converted = window_events::Resized{size};
        } else if constexpr (std::is_same_v<E, we::Moved>) {
          converted = window_events::Moved{e.position};
        } else if constexpr (std::is_same_v<E, we::Destroyed>) {
          converted = window_events::Destroyed{};
        } else if constexpr (std::is_same_v<E, we::Focused>) {
          converted = window_events::Focused{e.focused};
        } else if constexpr (std::is_same_v<E, we::ScaleFactorChanged>) {
          converted = window_events::ScaleFactorChanged{e.scale_factor, e.new_inner_size};
        } else if constexpr (std::is_same_v<E, we::ThemeChanged>) {
          converted = window_events::ThemeChanged{e.theme};
        }
      },
      event);

  // CloseRequested and Other produce no converted event here; close requests are raised below.
  if (converted) {
    auto it = windows.find(*window_id);
    if (it != windows.end()) {
      const std::string label = it->second.label;
      const auto listeners = it->second.listeners;
      callback(run_events::WindowEvent{label, *converted});
      call_listeners(*listeners, *converted, "a window listener");
    }
  }

  if (std::holds_alternative<we::CloseRequested>(event)) {
    close_request_flow(*window_id, callback);
  } else if (std::holds_alternative<we::Destroyed>(event)) {
    // The exit request fires only when this erase emptied the map, so a repeated Destroyed does
    // not raise it twice.
    m_context->window_id_store().remove(native_id);
    const bool removed = windows.erase(*window_id) > 0;
    if (removed && windows.empty()) exit_requested(std::nullopt, flow, callback);
  } else if (std::holds_alternative<we::Resized>(event)) {
    auto it = windows.find(*window_id);
    if (it == windows.end() || !it->second.window) return;
    const double scale = it->second.window->scale_factor();
    // Auto-resize example: a physical resize to 1000x800 at scale 2 gives 500x400 logical; a web
    // view with x_rate 0.5 and width_rate 0.5 is placed at x 250 with width 250.
    const LogicalSize size = to_logical(std::get<we::Resized>(event).size, scale);
    for (auto& webview : it->second.webviews) {
      std::optional<WebviewBounds> bounds;
      {
        // The bounds are copied under their mutex and used after it is released.
        std::lock_guard lock(webview.auto_resize->first);
        bounds = webview.auto_resize->second;
      }
      if (!bounds) continue;
      const Rect rect{
          Position{LogicalPosition{bounds->x_rate * size.width, bounds->y_rate * size.height}},
          Size{LogicalSize{bounds->width_rate * size.width, bounds->height_rate * size.height}}};
      // A failure is logged and the remaining web views are still resized.
      if (auto set = webview.webview->set_bounds(rect); !set) {
        log::error(k_target, "failed to autoresize webview: {}", set.error());
      }
    }
  }
}

void Runtime::close_request_flow(WindowId window_id, const Callback& callback) {
  // Listeners run first, then the callback, and all share this one signal, so the first value any
  // of them sends decides.
  auto signal = std::make_shared<PreventSignal>();
  auto& windows = m_context->windows();
  auto it = windows.find(window_id);
  if (it == windows.end()) return;
  const std::string label = it->second.label;
  const auto listeners = it->second.listeners;
  const WindowEvent event = window_events::CloseRequested{signal};
  call_listeners(*listeners, event, "a window listener");
  callback(run_events::WindowEvent{label, event});
  // A prevented close leaves the window open and its entry untouched.
  if (signal->try_recv() == std::optional<bool>(true)) return;
  close_window(window_id);
}

void Runtime::close_window(WindowId window_id) {
  auto& windows = m_context->windows();
  auto it = windows.find(window_id);
  // A null window means a close has already begun, so repeated requests do nothing.
  if (it == windows.end() || !it->second.window) return;
  // The entry stays until the shell reports the window destroyed.
  std::shared_ptr<platform::NativeWindow> window = std::move(it->second.window);
  window->close();
}

}  // namespace arvel::runtime
