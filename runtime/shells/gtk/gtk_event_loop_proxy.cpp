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
  // The loop may have ended between the post and now: the payload is then dropped.
  if (!delivery->target->closed.load()) {
    delivery->target->queue->push(platform::shell_event::UserEvent{std::move(delivery->payload)});
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

bool GtkEventLoopProxy::send(std::unique_ptr<platform::UserPayload> payload) {
  if (m_target->closed.load()) return false;
  // An idle source on the default main context: attaching one is thread-safe and wakes the loop.
  // The main thread gets a source too, so that a post never runs in the caller's stack.
  g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Delivery{m_target, std::move(payload)},
                  [](gpointer data) { delete static_cast<Delivery*>(data); });
  return true;
}

}  // namespace arvel::runtime::gtk
