#include "runtime/shells/gtk/gtk_shell.h"

#include <gtk/gtk.h>

#include "runtime/shells/gtk/gtk_app_chrome.h"
#include "runtime/shells/gtk/gtk_event_loop.h"
#include "runtime/shells/gtk/gtk_web_engine.h"
#include "runtime/shells/gtk/gtk_window_system.h"
#include "runtime/shells/gtk/main_thread.h"
#include "utils/fatal.h"

namespace arvel::runtime::gtk {
namespace {

// The four parts over one queue of window and web-view events.
class GtkShell final : public platform::Shell {
 public:
  GtkShell()
      : m_events(std::make_shared<EventQueue>()),
        m_loop(m_events),
        m_window_system(m_events, m_chrome.menus()),
        m_web(m_events) {}

  [[nodiscard]] platform::EventLoop& loop() override { return m_loop; }
  [[nodiscard]] platform::WindowSystem& window_system() override { return m_window_system; }
  [[nodiscard]] platform::AppChrome& chrome() override { return m_chrome; }
  [[nodiscard]] platform::WebEngine& web() override { return m_web; }

 private:
  std::shared_ptr<EventQueue> m_events;
  GtkEventLoop m_loop;
  GtkAppChrome m_chrome;
  GtkWindowSystem m_window_system;
  GtkWebEngine m_web;
};

}  // namespace

std::unique_ptr<platform::Shell> create_shell() {
  if (!is_process_main_thread()) fatal("the event loop must be created on the main thread");
  static bool initialised = false;
  if (!initialised) {
    // X11 only: GDK's Wayland backend has no window positions, stacking, sticky windows,
    // pointer warps or X window ids. A Wayland session runs this backend under XWayland.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) fatal("failed to initialise GTK: no display");
    set_main_thread();
    initialised = true;
  }
  return std::make_unique<GtkShell>();
}

}  // namespace arvel::runtime::gtk
