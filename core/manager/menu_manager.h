#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/menu/menu.h"
#include "core/menu/menu_event.h"
#include "core/menu/submenu.h"

namespace arvel {

// The application's menus: the stash that keeps every installed menu alive, the current
// application menu, the submenus holding the system's Window and Help roles, and the menu-event
// listeners. The menus and the listener lists have a mutex each; none is held while another is
// taken, nor while waiting for the main thread.
class MenuManager {
 public:
  // Stash, by menu id; a menu stored under an id that is taken replaces the older one.
  void stash(const Menu& menu);
  void unstash(const MenuId& id);
  [[nodiscard]] std::optional<Menu> stashed(const MenuId& id) const;
  [[nodiscard]] std::size_t stash_size() const;

  [[nodiscard]] std::optional<Menu> app_menu() const;
  // Makes `menu` the current application menu and returns the previous one.
  std::optional<Menu> replace_app_menu(std::optional<Menu> menu);
  // Whether `id` is the current application menu's id.
  [[nodiscard]] bool is_menu_in_use(const MenuId& id) const;

  // The submenus the application gave the system's Window and Help roles.
  void set_windows_menu(Submenu submenu);
  void set_help_menu(Submenu submenu);
  [[nodiscard]] std::optional<Submenu> windows_menu() const;
  [[nodiscard]] std::optional<Submenu> help_menu() const;

  void add_global_listener(GlobalMenuEventListener listener);
  // Replaces an earlier listener of the same window.
  void set_window_listener(const std::string& label, WindowMenuEventListener listener);
  [[nodiscard]] std::vector<GlobalMenuEventListener> global_listeners() const;
  [[nodiscard]] std::vector<std::pair<std::string, WindowMenuEventListener>> window_listeners()
      const;

 private:
  mutable std::mutex m_mutex;  // the stash, the application menu and the roles
  std::map<MenuId, Menu> m_stash;
  std::optional<Menu> m_app_menu;
  std::optional<Submenu> m_windows_menu;
  std::optional<Submenu> m_help_menu;

  mutable std::mutex m_listeners_mutex;
  std::vector<GlobalMenuEventListener> m_global_listeners;
  std::map<std::string, WindowMenuEventListener> m_window_listeners;
};

}  // namespace arvel
