#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "runtime/platform/event_loop.h"
#include "runtime/shells/gtk/event_queue.h"

namespace arvel::runtime::gtk {

// What a loop and all its proxies share: whether the loop is still running, where payloads go,
// and the posts still on their way, so that ending the loop can drop them. A dropped payload
// releases what it holds (a waiting caller's reply end among them), so nobody waits for a post
// that will never run.
struct ProxyTarget {
  explicit ProxyTarget(std::shared_ptr<EventQueue> q) : queue(std::move(q)) {}

  // The loop has ended: later posts fail, and those not yet delivered are dropped. Main thread.
  void close();

  std::atomic<bool> closed{false};
  // Dereferenced on the main thread only.
  std::shared_ptr<EventQueue> queue;
  // Guards `in_flight` and the decision to post (against `closed`). Taken alone.
  std::mutex mutex;
  // The main-context sources of the posts not yet delivered.
  std::set<unsigned> in_flight;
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
