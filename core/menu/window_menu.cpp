// The menu members of `Window`: its own menu and its menu-event listener.
#include "core/manager/app_manager.h"
#include "core/manager/menu_manager.h"
#include "core/menu/app_menu.h"
#include "core/menu/native_window_call.h"
#include "core/window/window.h"

namespace arvel {

// Returns what the window showed before: its own previous menu, or the application menu when it
// had none.
Result<std::optional<Menu>> Window::set_menu(const Menu& menu) const {
  const AppHandle& app = app_handle();
  WindowMenuSlot& slot = *m_inner->menu;
  std::optional<Menu> own;
  auto installed = menu_detail::call_with_native_window(
      *this, [&](runtime::platform::NativeWindow& native, runtime::platform::AppChrome&) {
        // The menu is stashed with the menu manager before the native window is given its node.
        // Both steps run on the main thread.
        app.manager().menus().stash(menu);
        native.set_menu(menu.node());
        std::lock_guard lock(slot.mutex);
        // The slot is swapped under its mutex inside the same main-thread call, so the slot
        // changes only after the native window takes the new node.
        own = std::exchange(slot.menu, menu);
        return Result<void>{};
      });
  if (!installed) return std::unexpected(std::move(installed.error()));
  if (!own) return app.menu();
  // Setting the menu that is already installed (same id) must not release it. A different previous
  // menu is released only if nothing else uses it.
  if (own->id() != menu.id()) release_menu_if_unused(app, own->id());
  return own;
}

std::optional<Menu> Window::menu() const {
  {
    std::lock_guard lock(m_inner->menu->mutex);
    // The lock is dropped before asking the app, so the slot mutex is never held during that call.
    if (m_inner->menu->menu) return m_inner->menu->menu;
  }
  return app_handle().menu();
}

Result<std::optional<Menu>> Window::remove_menu() const {
  WindowMenuSlot& slot = *m_inner->menu;
  std::optional<Menu> own;
  auto removed = menu_detail::call_with_native_window(
      *this, [&](runtime::platform::NativeWindow& native, runtime::platform::AppChrome&) {
        native.set_menu(nullptr);
        std::lock_guard lock(slot.mutex);
        own = std::exchange(slot.menu, std::nullopt);
        return Result<void>{};
      });
  if (!removed) return std::unexpected(std::move(removed.error()));
  // Unlike `set_menu`, the result is empty when the window had no menu of its own, not the
  // application menu.
  if (own) release_menu_if_unused(app_handle(), own->id());
  return own;
}

void Window::on_menu_event(WindowMenuEventListener listener) const {
  app_handle().manager().menus().set_window_listener(label(), std::move(listener));
}

}  // namespace arvel
