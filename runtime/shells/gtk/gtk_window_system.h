#pragma once

#include <memory>

#include "runtime/platform/window_system.h"
#include "runtime/shells/gtk/event_queue.h"
#include "runtime/shells/gtk/gtk_menu_presenter.h"

namespace arvel::runtime::gtk {

// GTK windows on the default display, its monitors and its pointer.
class GtkWindowSystem final : public platform::WindowSystem {
 public:
  // Windows report their events into `events`; `menus` shows the application menu in each.
  GtkWindowSystem(std::shared_ptr<EventQueue> events, std::shared_ptr<GtkMenuPresenter> menus)
      : m_events(std::move(events)), m_menus(std::move(menus)) {}

  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeWindow>, RuntimeError> create_window(
      const platform::WindowAttributes& attributes) override;
  [[nodiscard]] std::optional<platform::Monitor> primary_monitor() override;
  [[nodiscard]] std::vector<platform::Monitor> available_monitors() override;
  [[nodiscard]] std::expected<PhysicalPosition<double>, RuntimeError> cursor_position() override;

 private:
  std::shared_ptr<EventQueue> m_events;
  std::shared_ptr<GtkMenuPresenter> m_menus;
};

}  // namespace arvel::runtime::gtk
