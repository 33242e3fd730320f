#include "runtime/shells/gtk/gtk_event_loop.h"

#include <gtk/gtk.h>

#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {
namespace {

// How many turns of the main context one `pump` takes at most, so that a source that is always
// ready cannot keep it from returning.
constexpr int k_pump_budget = 1000;

}  // namespace

GtkEventLoop::GtkEventLoop(std::shared_ptr<EventQueue> events)
    : m_events(std::move(events)), m_proxy_target(std::make_shared<ProxyTarget>(m_events)) {
  assert_main_thread("GtkEventLoop");
}

GtkEventLoop::~GtkEventLoop() {
  m_proxy_target->close();
  m_events->close();
}

std::shared_ptr<platform::EventLoopProxy> GtkEventLoop::create_proxy() {
  return std::make_shared<GtkEventLoopProxy>(m_proxy_target);
}

void GtkEventLoop::deliver(const Handler& handler, platform::ShellEvent event) {
  handler(std::move(event), m_control_flow);
}

bool GtkEventLoop::deliver_queued(const Handler& handler) {
  // Not re-entered: a handler that turned the main context itself would leave what arrives
  // meanwhile to the loop, which delivers it after the handler returned.
  if (m_delivering) return false;
  m_delivering = true;
  bool any = false;
  while (!exit_requested()) {
    auto event = m_events->pop();
    if (!event) break;
    any = true;
    deliver(handler, std::move(*event));
  }
  m_delivering = false;
  return any;
}

bool GtkEventLoop::exit_requested() {
  if (const auto code = m_events->exit_request(); code && !m_control_flow.is_exit()) {
    m_control_flow.set_exit(*code);
  }
  return m_control_flow.is_exit();
}

void GtkEventLoop::start(const Handler& handler) {
  m_started = true;
  deliver(handler, platform::shell_event::NewEvents{platform::StartCause::Init});
  if (deliver_queued(handler) && !exit_requested()) {
    deliver(handler, platform::shell_event::MainEventsCleared{});
  }
}

int GtkEventLoop::finish(const Handler& handler) {
  const int code = m_control_flow.exit_code();
  m_exit_code = code;
  // From here on posts fail and window events go nowhere; posts still on their way are dropped,
  // which ends the waits of callers whose operation will never run.
  m_proxy_target->close();
  m_events->close();
  deliver(handler, platform::shell_event::LoopDestroyed{});
  return code;
}

int GtkEventLoop::run_return(const Handler& handler) {
  assert_main_thread("GtkEventLoop::run_return");
  if (m_exit_code) return *m_exit_code;
  if (!m_started) start(handler);
  while (!exit_requested()) {
    g_main_context_iteration(nullptr, TRUE);
    if (deliver_queued(handler) && !exit_requested()) {
      deliver(handler, platform::shell_event::MainEventsCleared{});
    }
  }
  return finish(handler);
}

std::optional<int> GtkEventLoop::pump(const Handler& handler) {
  assert_main_thread("GtkEventLoop::pump");
  if (m_exit_code) return m_exit_code;
  if (!m_started) start(handler);
  bool any = false;
  for (int turn = 0; turn < k_pump_budget && !exit_requested(); ++turn) {
    if (!g_main_context_pending(nullptr)) break;
    g_main_context_iteration(nullptr, FALSE);
    any = deliver_queued(handler) || any;
  }
  any = deliver_queued(handler) || any;
  if (exit_requested()) return finish(handler);
  if (any) deliver(handler, platform::shell_event::MainEventsCleared{});
  if (exit_requested()) return finish(handler);
  return std::nullopt;
}

}  // namespace arvel::runtime::gtk
