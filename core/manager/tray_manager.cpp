/*
 * Tracks the live tray icons, a handler per tray id and the application-wide tray listeners, each
 * with its own mutex. Methods never hold two of these mutexes at once. `remove_by_id` and
 * `take_all` release the icon lock before clearing handlers. `dispatch` copies what it needs under
 * each lock and calls user code only after the lock is released.
 */
#include "core/manager/tray_manager.h"

#include <algorithm>

#include "utils/guard_user_call.h"

namespace arvel {

void TrayManager::add(TrayIcon tray) {
  std::lock_guard lock(m_icons_mutex);
  m_icons.push_back(std::move(tray));
}

std::optional<TrayIcon> TrayManager::get_by_id(const std::string& id) const {
  std::lock_guard lock(m_icons_mutex);
  for (const auto& tray : m_icons) {
    // `add` does not check for duplicate ids, so this returns the first tray with the id.
    if (tray.id() == id) return tray;
  }
  return std::nullopt;
}

std::optional<TrayIcon> TrayManager::remove_by_id(const std::string& id) {
  std::optional<TrayIcon> removed;
  {
    std::lock_guard lock(m_icons_mutex);
    auto it = std::find_if(m_icons.begin(), m_icons.end(),
                           [&](const TrayIcon& tray) { return tray.id() == id; });
    // An unknown id leaves the handlers untouched.
    if (it == m_icons.end()) return std::nullopt;
    removed = std::move(*it);
    m_icons.erase(it);
  }
  // Taken only after the icon lock is released, so the two locks are never held together.
  std::lock_guard lock(m_handlers_mutex);
  m_handlers.erase(id);
  return removed;
}

std::vector<TrayIcon> TrayManager::take_all() {
  std::vector<TrayIcon> all;
  {
    std::lock_guard lock(m_icons_mutex);
    all.swap(m_icons);
  }
  std::lock_guard lock(m_handlers_mutex);
  m_handlers.clear();
  return all;
}

void TrayManager::set_handler(const std::string& id, TrayIconHandler handler) {
  std::lock_guard lock(m_handlers_mutex);
  m_handlers[id] = std::move(handler);
}

void TrayManager::add_listener(Listener listener) {
  std::lock_guard lock(m_listeners_mutex);
  m_listeners.push_back(std::move(listener));
}

void TrayManager::dispatch(const AppHandle& app, const TrayIconEvent& event) const {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(m_listeners_mutex);
    // A copy, so a listener may call back into this manager without deadlocking on the
    // non-recursive mutex.
    listeners = m_listeners;
  }
  for (const auto& listener : listeners) {
    (void)guard_user_call("a tray listener", [&] { listener(app, event); });
  }
  auto tray = get_by_id(event.id);
  // For a tray that was already removed, the listeners still run but no handler is called.
  if (!tray) return;
  TrayIconHandler handler;
  {
    std::lock_guard lock(m_handlers_mutex);
    auto it = m_handlers.find(event.id);
    if (it == m_handlers.end()) return;
    // The handler is copied out so it runs with no lock held and may itself set handlers or remove
    // trays.
    handler = it->second;
  }
  (void)guard_user_call("a tray icon's listener", [&] { handler(*tray, event); });
}

}  // namespace arvel
