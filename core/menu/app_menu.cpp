/*
 * Implements the AppHandle's application-menu calls and the helpers that install the startup menu,
 * drop unused menus from the stash and pass menu activations on to listeners. Installing and
 * removing run inside one call_on_main_thread task, where the MenuManager's record and the native
 * application chrome change together. Releasing the replaced menu happens afterwards, outside that
 * task. The stash keeps a menu alive while it is installed, and release_menu_if_unused is the path
 * that unstashes it once neither the application nor any window shows it.
 */
#include "core/menu/app_menu.h"

#include "core/manager/app_manager.h"
#include "core/manager/menu_manager.h"
#include "core/manager/window_manager.h"
#include "core/menu/menus.h"
#include "core/window/window.h"
#include "runtime/platform/app_chrome.h"
#include "runtime/runtime_context.h"
#include "utils/guard_user_call.h"
#include "utils/try.h"

namespace arvel {

// --- AppHandle ---

Result<std::optional<Menu>> AppHandle::set_menu(const Menu& menu) const {
  MenuManager& menus = manager().menus();
  // Stashing, recording and installing run as one main-thread task, because the chrome and the
  // menu nodes are used on the main thread only.
  auto previous = call_on_main_thread(m_runtime, [&]() -> std::optional<Menu> {
    auto& chrome = m_runtime.context()->shell().chrome();
    menus.stash(menu);
    auto previous = menus.replace_app_menu(menu);
    // When a menu was installed before, the native bar is cleared before the new node is set.
    if (previous) chrome.set_application_menu(nullptr);
    chrome.set_application_menu(menu.node());
    return previous;
  });
  // A failed main-thread call is returned as it is, and nothing is released.
  if (!previous) return previous;
  // The previous menu is released only when it differs from the new one, so installing the same
  // menu again does not try to release the menu that was just installed.
  if (*previous && (*previous)->id() != menu.id()) release_menu_if_unused(*this, (*previous)->id());
  return previous;
}

std::optional<Menu> AppHandle::menu() const {
  return manager().menus().app_menu();
}

Result<std::optional<Menu>> AppHandle::remove_menu() const {
  MenuManager& menus = manager().menus();
  auto previous = call_on_main_thread(m_runtime, [&]() -> std::optional<Menu> {
    auto previous = menus.replace_app_menu(std::nullopt);
    if (previous) m_runtime.context()->shell().chrome().set_application_menu(nullptr);
    return previous;
  });
  // Only a successful removal that had a previous menu leads to a release, and that menu leaves
  // the stash only if no window shows it.
  if (previous && *previous) release_menu_if_unused(*this, (*previous)->id());
  return previous;
}

bool AppHandle::is_menu_in_use(const std::string& id) const {
  return manager().menus().is_menu_in_use(id);
}

void AppHandle::on_menu_event(GlobalMenuEventListener listener) const {
  manager().menus().add_global_listener(std::move(listener));
}

// --- Application-wide ---

Result<void> init_app_menu(const AppHandle& app, const Menu& menu) {
  // If the install fails, the error is returned before any role is recorded.
  if (auto installed = app.set_menu(menu); !installed) {
    return std::unexpected(std::move(installed.error()));
  }
  // This platform has no system Window and Help menus; the roles are recorded.
  MenuManager& menus = app.manager().menus();
  // Each pair ties a reserved submenu id to the MenuManager setter for that role. Only direct
  // children of `menu` are searched, because `get` looks at children only.
  for (auto [id, role] : {std::pair{k_window_menu_id, &MenuManager::set_windows_menu},
                          std::pair{k_help_menu_id, &MenuManager::set_help_menu}}) {
    // A failed lookup is returned. A missing child, or one that is not a Submenu, records no role.
    auto child = ARVEL_TRY(menu.get(MenuId(id)));
    if (child) {
      if (const auto* submenu = std::get_if<Submenu>(&*child)) (menus.*role)(*submenu);
    }
  }
  return {};
}

void release_menu_if_unused(const AppHandle& app, const MenuId& id) {
  MenuManager& menus = app.manager().menus();
  // The manager's check comes first; the loop then covers menus that windows show as their own.
  if (menus.is_menu_in_use(id)) return;
  for (const auto& window : app.windows()) {
    // Not the application menu, so a window showing it has it as its own.
    if (auto shown = window.menu(); shown && shown->id() == id) return;
  }
  menus.unstash(id);
}

void dispatch_menu_event(const AppHandle& app, const MenuEvent& event) {
  MenuManager& menus = app.manager().menus();
  // Each listener runs under guard_user_call, so a failing listener does not stop the rest. Every
  // global listener runs before any window listener.
  for (const auto& listener : menus.global_listeners()) {
    (void)guard_user_call("a menu listener", [&] { listener(app, event); });
  }
  for (const auto& [label, listener] : menus.window_listeners()) {
    // A listener whose label has no window now is skipped but stays registered.
    if (auto window = app.get_window(label)) {
      (void)guard_user_call("a window menu listener", [&] { listener(*window, event); });
    }
  }
}

}  // namespace arvel
