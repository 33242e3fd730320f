/*
 * Implements `MenuManager` with two mutexes. `m_mutex` covers the stash, the application menu and
 * the Window and Help submenus; `m_listeners_mutex` covers the listener lists. Each method takes
 * exactly one of them for a single read or write. Getters return copies, so callers use the values
 * after the lock is released.
 */
#include "core/manager/menu_manager.h"

namespace arvel {

void MenuManager::stash(const Menu& menu) {
  std::lock_guard lock(m_mutex);
  m_stash.insert_or_assign(menu.id(), menu);
}

void MenuManager::unstash(const MenuId& id) {
  std::lock_guard lock(m_mutex);
  // Unstashing an id that is not stored does nothing.
  m_stash.erase(id);
}

std::optional<Menu> MenuManager::stashed(const MenuId& id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_stash.find(id);
  if (it == m_stash.end()) return std::nullopt;
  return it->second;
}

std::size_t MenuManager::stash_size() const {
  std::lock_guard lock(m_mutex);
  return m_stash.size();
}

std::optional<Menu> MenuManager::app_menu() const {
  std::lock_guard lock(m_mutex);
  return m_app_menu;
}

std::optional<Menu> MenuManager::replace_app_menu(std::optional<Menu> menu) {
  std::lock_guard lock(m_mutex);
  // The old value is read and the new one stored under one lock, so no concurrent replacement can
  // fall between the two steps. Passing `nullopt` clears the menu and returns the previous one.
  return std::exchange(m_app_menu, std::move(menu));
}

bool MenuManager::is_menu_in_use(const MenuId& id) const {
  std::lock_guard lock(m_mutex);
  // False when there is no application menu.
  return m_app_menu && m_app_menu->id() == id;
}

void MenuManager::set_windows_menu(Submenu submenu) {
  std::lock_guard lock(m_mutex);
  m_windows_menu = std::move(submenu);
}

void MenuManager::set_help_menu(Submenu submenu) {
  std::lock_guard lock(m_mutex);
  m_help_menu = std::move(submenu);
}

std::optional<Submenu> MenuManager::windows_menu() const {
  std::lock_guard lock(m_mutex);
  return m_windows_menu;
}

std::optional<Submenu> MenuManager::help_menu() const {
  std::lock_guard lock(m_mutex);
  return m_help_menu;
}

void MenuManager::add_global_listener(GlobalMenuEventListener listener) {
  std::lock_guard lock(m_listeners_mutex);
  m_global_listeners.push_back(std::move(listener));
}

void MenuManager::set_window_listener(const std::string& label, WindowMenuEventListener listener) {
  std::lock_guard lock(m_listeners_mutex);
  m_window_listeners.insert_or_assign(label, std::move(listener));
}

std::vector<GlobalMenuEventListener> MenuManager::global_listeners() const {
  std::lock_guard lock(m_listeners_mutex);
  // A copy, so the listeners can be called without the lock; a listener that adds another
  // therefore does not block on this mutex.
  return m_global_listeners;
}

std::vector<std::pair<std::string, WindowMenuEventListener>> MenuManager::window_listeners() const {
  std::lock_guard lock(m_listeners_mutex);
  // Pairs come out in label order, because the map keeps its keys sorted.
  return {m_window_listeners.begin(), m_window_listeners.end()};
}

}  // namespace arvel
