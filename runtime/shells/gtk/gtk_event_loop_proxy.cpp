#include "runtime/shells/gtk/gtk_event_loop_proxy.h"

#include <glib.h>

#include <utility>

namespace arvel::runtime::gtk {
namespace {

struct Delivery {
  std::shared_ptr<ProxyTarget> target;
  std::unique_ptr<platform::UserPayload> payload;
};

gboolean deliver(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  ProxyTarget& target = *delivery->target;
  {
    std::lock_guard lock(target.mutex);
    target.in_flight.erase(g_source_get_id(g_main_current_source()));
    // The loop may have ended between the post and now: the payload is then dropped.
    if (target.closed.load()) return G_SOURCE_REMOVE;
  }
  target.queue->push(platform::shell_event::UserEvent{std::move(delivery->payload)});
  return G_SOURCE_REMOVE;
}

}  // namespace

void ProxyTarget::close() {
  std::set<unsigned> dropped;
  {
    std::lock_guard lock(mutex);
    closed.store(true);
    dropped.swap(in_flight);
  }
  // Outside the lock: a payload's destructor may post again (and fail).
  for (const unsigned id : dropped) g_source_remove(id);
}

bool GtkEventLoopProxy::send(std::unique_ptr<platform::UserPayload> payload) {
  std::lock_guard lock(m_target->mutex);
  if (m_target->closed.load()) return false;
  // An idle source on the default main context: attaching one is thread-safe and wakes the loop.
  // The main thread gets a source too, so that a post never runs in the caller's stack.
  const unsigned id =
      g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Delivery{m_target, std::move(payload)},
                      [](gpointer data) { delete static_cast<Delivery*>(data); });
  m_target->in_flight.insert(id);
  return true;
}

}  // namespace arvel::runtime::gtk
