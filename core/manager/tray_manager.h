#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/tray/tray_icon.h"

namespace arvel {

// The live trays, their handlers and the application-wide tray listeners, each behind its own
// mutex. Never held while calling a handler or waiting for the main thread.
class TrayManager {
 public:
  using Listener = std::function<void(const AppHandle&, const TrayIconEvent&)>;

  void add(TrayIcon tray);
  [[nodiscard]] std::optional<TrayIcon> get_by_id(const std::string& id) const;
  // Takes the tray with `id` out of the list.
  std::optional<TrayIcon> remove_by_id(const std::string& id);
  // Takes every tray out of the list (they leave the status area with their last copy).
  std::vector<TrayIcon> take_all();

  void set_handler(const std::string& id, TrayIconHandler handler);
  void add_listener(Listener listener);

  // Calls every listener, then the handler of the event's tray if it is still live.
  void dispatch(const AppHandle& app, const TrayIconEvent& event) const;

 private:
  mutable std::mutex m_icons_mutex;
  std::vector<TrayIcon> m_icons;
  mutable std::mutex m_handlers_mutex;
  std::map<std::string, TrayIconHandler> m_handlers;
  mutable std::mutex m_listeners_mutex;
  std::vector<Listener> m_listeners;
};

}  // namespace arvel
