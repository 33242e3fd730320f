#pragma once

#include <memory>
#include <optional>

#include "runtime/platform/event_loop.h"
#include "runtime/shells/gtk/event_queue.h"
#include "runtime/shells/gtk/gtk_event_loop_proxy.h"

namespace arvel::runtime::gtk {

// The GTK main loop of the process's main thread. Signal handlers of windows and web views queue
// their events; the loop hands them to its handler after each turn of the main context, never
// from inside a handler of its own.
class GtkEventLoop final : public platform::EventLoop {
 public:
  explicit GtkEventLoop(std::shared_ptr<EventQueue> events);
  ~GtkEventLoop() override;

  [[nodiscard]] std::shared_ptr<platform::EventLoopProxy> create_proxy() override;
  int run_return(const Handler& handler) override;
  std::optional<int> pump(const Handler& handler) override;

 private:
  void start(const Handler& handler);
  // Hands every queued event to the handler; true when there was one.
  bool deliver_queued(const Handler& handler);
  void deliver(const Handler& handler, platform::ShellEvent event);
  [[nodiscard]] bool exit_requested();
  int finish(const Handler& handler);

  std::shared_ptr<EventQueue> m_events;
  std::shared_ptr<ProxyTarget> m_proxy_target;
  platform::ControlFlow m_control_flow;
  bool m_started = false;
  bool m_delivering = false;
  std::optional<int> m_exit_code;
};

}  // namespace arvel::runtime::gtk
