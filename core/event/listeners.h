#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/app/error.h"
#include "core/event/event.h"
#include "core/event/event_name.h"
#include "core/event/event_target.h"

namespace arvel {

class Webview;
class WebviewManager;

// The application's event bus: native handlers (callbacks of the program) and web listeners
// (callbacks that live in a page, reached by evaluating a script in its web view).
//
// Locks, in the order they may be held together: the web-view registry (only for a snapshot,
// never while evaluating), then the web listener table. The native handler table is never waited
// for: an operation that finds it busy (a delivery running on this or another thread) goes to the
// pending queue, which the thread holding the table works off before it lets the table go. So a
// handler that emits, listens or unlistens from inside a delivery never blocks, and its operation
// runs after the current delivery, on the same thread.
class Listeners {
 public:
  explicit Listeners(const WebviewManager& webviews) : m_webviews(webviews) {}
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  // Takes the next listener id (wrapping).
  [[nodiscard]] EventId next_event_id() { return m_next_event_id.fetch_add(1); }

  // ---- Native handlers ----

  // Stores `handler` under `id`, replacing a handler with the same id.
  void listen_with_id(EventId id, EventName event, EventTarget target, EventHandler handler);
  EventId listen(EventName event, EventTarget target, EventHandler handler);
  // A handler that is removed after its first event.
  EventId once(EventName event, EventTarget target, EventHandler handler);
  // Removes the handler with `id` from every event; an unknown id changes nothing.
  void unlisten(EventId id);

  // ---- Web listeners ----

  // Records a page listener of `webview` (whose page callback is `handler`) after evaluating the
  // listen script in it. The id is consumed even when the evaluation fails.
  Result<EventId> listen_js(const Webview& webview, const EventName& event,
                            const EventTarget& target, std::uint32_t handler);
  // Removes the web listener `id` of `event` from every web view; the page drops its callback
  // itself.
  void unlisten_js(const EventName& event, EventId id);
  // Whether any web view holds a listener of `event` whose target passes `filter` (`Any`
  // listeners count only when `filter` accepts them).
  [[nodiscard]] bool has_js_listener(std::string_view event, const TargetFilter& filter) const;

  // ---- Emission ----

  // To every listener of `event`.
  Result<void> emit(std::string_view event, const json::Value& payload);
  // To the listeners that the target rule lets receive an emission addressed to `target`.
  Result<void> emit_to(const EventTarget& target, std::string_view event,
                       const json::Value& payload);
  // To the listeners whose target passes `filter`, and `Any` listeners.
  Result<void> emit_filter(std::string_view event, const json::Value& payload,
                           TargetFilter filter);
  // A window's own event: listeners as `Window` or `WebviewWindow` of `label`, and `Any`.
  Result<void> emit_to_window(const std::string& label, std::string_view event,
                              const json::Value& payload);
  // A web view's own event: listeners as `Webview` or `WebviewWindow` of `label`, and `Any`.
  Result<void> emit_to_webview(const std::string& label, std::string_view event,
                               const json::Value& payload);

 private:
  struct Handler {
    EventTarget target;
    EventHandler callback;
  };
  struct PendingListen {
    EventId id;
    std::string event;
    Handler handler;
  };
  struct PendingUnlisten {
    EventId id;
  };
  struct PendingEmit {
    std::string event;
    std::string payload;
    TargetFilter filter;  // empty: every handler
  };
  using Pending = std::variant<PendingListen, PendingUnlisten, PendingEmit>;

  // Runs `operation` on the handler table now, or queues it when the table is busy.
  void run_or_queue(Pending operation);
  // Applies one operation; the caller holds the table.
  void apply(Pending& operation);
  Result<void> emit_js(std::string_view event, const std::string& payload,
                       const TargetFilter& filter);
  Result<void> emit_with(std::string_view event, const json::Value& payload, TargetFilter filter);

  const WebviewManager& m_webviews;
  std::atomic<EventId> m_next_event_id{0};

  // Guards `m_handlers_busy` and `m_pending`. The handler table is owned by the thread that set
  // `m_handlers_busy`, and read or changed only by it.
  std::mutex m_pending_mutex;
  bool m_handlers_busy = false;
  std::vector<Pending> m_pending;
  std::map<std::string, std::map<EventId, Handler>, std::less<>> m_handlers;

  // Web view label, event name, listener id, listener target.
  mutable std::mutex m_web_mutex;
  std::map<std::string, std::map<std::string, std::map<EventId, EventTarget>, std::less<>>,
           std::less<>>
      m_web_listeners;
};

}  // namespace arvel
