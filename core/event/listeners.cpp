#include "core/event/listeners.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "core/manager/webview_manager.h"
#include "core/scripts/event_scripts.h"
#include "core/webview/webview.h"
#include "utils/guard_user_call.h"

namespace arvel {
namespace {

// A filter may be the caller's own (`emit_filter`): one that throws lets nothing pass.
bool passes(const TargetFilter& filter, const EventTarget& target) {
  if (!filter || target.kind == EventTarget::Kind::Any) return true;
  return guard_user_call("an event target filter", [&] { return filter(target); }).value_or(false);
}

// Lets the native handler table go when the thread that owns it leaves, however it leaves.
class ReleaseOnExit {
 public:
  ReleaseOnExit(std::mutex& mutex, bool& busy) : m_mutex(mutex), m_busy(busy) {}
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
  ~ReleaseOnExit() {
    if (!m_armed) return;
    std::lock_guard lock(m_mutex);
    m_busy = false;
  }
  // The owner released the table itself.
  void disarm() { m_armed = false; }

 private:
  std::mutex& m_mutex;
  bool& m_busy;
  bool m_armed = true;
};

// A filter for the listeners of one window or web view: `kind` or `WebviewWindow` of `label`.
TargetFilter own_listeners(EventTarget::Kind kind, std::string label) {
  return [kind, label = std::move(label)](const EventTarget& target) {
    return (target.kind == kind || target.kind == EventTarget::Kind::WebviewWindow) &&
           target.label == label;
  };
}

}  // namespace

// ---- Native handlers ----

void Listeners::run_or_queue(Pending operation) {
  {
    std::lock_guard lock(m_pending_mutex);
    if (m_handlers_busy) {
      m_pending.push_back(std::move(operation));
      return;
    }
    m_handlers_busy = true;
  }
  ReleaseOnExit release(m_pending_mutex, m_handlers_busy);
  apply(operation);
  // Work off what arrived meanwhile (from the handlers just called or from other threads), then
  // let the table go. Taking the queue and clearing the flag happen under one lock, so nothing
  // queued is left behind.
  for (;;) {
    std::vector<Pending> pending;
    {
      std::lock_guard lock(m_pending_mutex);
      if (m_pending.empty()) {
        m_handlers_busy = false;
        release.disarm();
        return;
      }
      pending.swap(m_pending);
    }
    for (auto& entry : pending) apply(entry);
  }
}

void Listeners::apply(Pending& operation) {
  std::visit(
      [this](auto& op) {
        using Op = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<Op, PendingListen>) {
          m_handlers[op.event].insert_or_assign(op.id, std::move(op.handler));
        } else if constexpr (std::is_same_v<Op, PendingUnlisten>) {
          for (auto it = m_handlers.begin(); it != m_handlers.end();) {
            it->second.erase(op.id);
            it = it->second.empty() ? m_handlers.erase(it) : std::next(it);
          }
        } else {
          auto it = m_handlers.find(op.event);
          if (it == m_handlers.end()) return;
          // Handlers added or removed by a callback take effect after this delivery (they are
          // queued), so the map does not change while it is walked.
          for (const auto& [id, handler] : it->second) {
            if (!passes(op.filter, handler.target)) continue;
            // One handler that throws is logged; the others still get the event.
            (void)guard_user_call("an event handler", [&] {
              handler.callback(Event{id, op.payload});
            });
          }
        }
      },
      operation);
}

void Listeners::listen_with_id(EventId id, EventName event, EventTarget target,
                               EventHandler handler) {
  run_or_queue(PendingListen{id, event.str(), Handler{std::move(target), std::move(handler)}});
}

EventId Listeners::listen(EventName event, EventTarget target, EventHandler handler) {
  const EventId id = next_event_id();
  listen_with_id(id, std::move(event), std::move(target), std::move(handler));
  return id;
}

EventId Listeners::once(EventName event, EventTarget target, EventHandler handler) {
  const EventId id = next_event_id();
  auto fired = std::make_shared<std::atomic<bool>>(false);
  listen_with_id(id, std::move(event), std::move(target),
                 [this, fired, handler = std::move(handler)](const Event& e) {
                   if (fired->exchange(true)) return;
                   unlisten(e.id);
                   handler(e);
                 });
  return id;
}

void Listeners::unlisten(EventId id) { run_or_queue(PendingUnlisten{id}); }

// ---- Web listeners ----

Result<EventId> Listeners::listen_js(const Webview& webview, const EventName& event,
                                     const EventTarget& target, std::uint32_t handler) {
  const EventId id = next_event_id();
  auto script = scripts::listen_script(event.str(), nlohmann::json(target), id, handler);
  if (!script) return std::unexpected(error::Json{std::move(script.error())});
  if (auto evaluated = webview.scripts().push(std::move(*script)); !evaluated) {
    return std::unexpected(Error(evaluated.error()));
  }
  std::lock_guard lock(m_web_mutex);
  m_web_listeners[webview.label()][event.str()].insert_or_assign(id, target);
  return id;
}

void Listeners::unlisten_js(const EventName& event, EventId id) {
  std::lock_guard lock(m_web_mutex);
  for (auto& [label, events] : m_web_listeners) {
    auto it = events.find(event.str());
    if (it == events.end()) continue;
    it->second.erase(id);
    if (it->second.empty()) events.erase(it);
  }
}

bool Listeners::has_js_listener(std::string_view event, const TargetFilter& filter) const {
  std::lock_guard lock(m_web_mutex);
  for (const auto& [label, events] : m_web_listeners) {
    auto it = events.find(event);
    if (it == events.end()) continue;
    for (const auto& [id, target] : it->second) {
      if (filter(target)) return true;
    }
  }
  return false;
}

// ---- Emission ----

Result<void> Listeners::emit_js(std::string_view event, const std::string& payload,
                                const TargetFilter& filter) {
  // Registry order; the registry lock is held only while the snapshot is taken.
  const std::vector<Webview> webviews = m_webviews.all();
  // The listeners of each web view, copied under the lock; the filter (possibly the caller's)
  // runs after it is released.
  std::vector<std::pair<const Webview*, std::map<EventId, EventTarget>>> listening;
  {
    std::lock_guard lock(m_web_mutex);
    for (const auto& webview : webviews) {
      auto by_label = m_web_listeners.find(webview.label());
      if (by_label == m_web_listeners.end()) continue;
      auto by_event = by_label->second.find(event);
      if (by_event == by_label->second.end()) continue;
      listening.emplace_back(&webview, by_event->second);
    }
  }
  for (const auto& [webview_ptr, listeners] : listening) {
    const Webview& webview = *webview_ptr;
    std::vector<EventId> ids;
    for (const auto& [id, target] : listeners) {
      if (passes(filter, target)) ids.push_back(id);
    }
    // A page with listeners of the event gets the script even when none of them passes.
    auto script = scripts::emit_script(event, payload, ids);
    if (!script) return std::unexpected(error::Json{std::move(script.error())});
    if (auto evaluated = webview.scripts().push(std::move(*script)); !evaluated) {
      return std::unexpected(Error(evaluated.error()));
    }
  }
  return {};
}

Result<void> Listeners::emit_with(std::string_view event, const json::Value& payload,
                                  TargetFilter filter) {
  if (!EventName::is_valid(event)) {
    return std::unexpected(error::IllegalEventName{std::string(event)});
  }
  std::string text;
  try {
    text = payload.dump();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(error::Json{e.what()});
  }
  if (auto delivered = emit_js(event, text, filter); !delivered) return delivered;
  run_or_queue(PendingEmit{std::string(event), std::move(text), std::move(filter)});
  return {};
}

Result<void> Listeners::emit(std::string_view event, const json::Value& payload) {
  return emit_with(event, payload, nullptr);
}

Result<void> Listeners::emit_to(const EventTarget& target, std::string_view event,
                                const json::Value& payload) {
  if (target.kind == EventTarget::Kind::Any) return emit(event, payload);
  return emit_with(event, payload,
                   [target](const EventTarget& listener) { return target_receives(listener, target); });
}

Result<void> Listeners::emit_filter(std::string_view event, const json::Value& payload,
                                    TargetFilter filter) {
  // No filter would mean every listener; a caller that gives none wants that.
  return emit_with(event, payload, std::move(filter));
}

Result<void> Listeners::emit_to_window(const std::string& label, std::string_view event,
                                       const json::Value& payload) {
  return emit_with(event, payload, own_listeners(EventTarget::Kind::Window, label));
}

Result<void> Listeners::emit_to_webview(const std::string& label, std::string_view event,
                                        const json::Value& payload) {
  return emit_with(event, payload, own_listeners(EventTarget::Kind::Webview, label));
}

}  // namespace arvel
