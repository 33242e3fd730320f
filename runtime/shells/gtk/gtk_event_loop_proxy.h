#pragma once

#include <atomic>
#include <memory>

#include "runtime/platform/event_loop.h"
#include "runtime/shells/gtk/event_queue.h"

namespace arvel::runtime::gtk {

// What a loop and all its proxies share: whether the loop is still running, and where payloads go.
struct ProxyTarget {
  explicit ProxyTarget(std::shared_ptr<EventQueue> q) : queue(std::move(q)) {}
  std::atomic<bool> closed{false};
  // Dereferenced on the main thread only.
  std::shared_ptr<EventQueue> queue;
};

// Posts payloads to the main context from any thread; each becomes a `UserEvent` of the loop.
class GtkEventLoopProxy final : public platform::EventLoopProxy {
 public:
  explicit GtkEventLoopProxy(std::shared_ptr<ProxyTarget> target) : m_target(std::move(target)) {}
  bool send(std::unique_ptr<platform::UserPayload> payload) override;

 private:
  std::shared_ptr<ProxyTarget> m_target;
};

}  // namespace arvel::runtime::gtk
