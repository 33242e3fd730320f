#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/error.h"
#include "core/app/state_manager.h"
#include "core/event/event.h"
#include "core/event/event_target.h"
#include "core/menu/menu_event.h"
#include "runtime/dispatch.h"

namespace arvel {

class AppManager;
class Menu;
class Plugin;
class Window;
class Webview;

// The application from anywhere: the runtime handle plus the application manager. Cheap to
// copy; usable from any thread.
class AppHandle {
 public:
  AppHandle(runtime::RuntimeHandle runtime, std::shared_ptr<AppManager> manager)
      : m_runtime(std::move(runtime)), m_manager(std::move(manager)) {}

  [[nodiscard]] const runtime::RuntimeHandle& runtime() const { return m_runtime; }
  [[nodiscard]] AppManager& manager() const { return *m_manager; }
  [[nodiscard]] const std::shared_ptr<AppManager>& manager_ptr() const { return m_manager; }

  [[nodiscard]] std::optional<Window> get_window(const std::string& label) const;
  [[nodiscard]] std::optional<Webview> get_webview(const std::string& label) const;
  [[nodiscard]] std::vector<Window> windows() const;
  [[nodiscard]] std::vector<Webview> webviews() const;

  // Registers `plugin` while the application runs: initialises it (a failure is returned as
  // `PluginInitialization`) and stores it after the others, replacing a plugin of the same name.
  // Web views prepared afterwards get its initialization script. A plugin's `initialize` must not
  // call this.
  Result<void> plugin(std::shared_ptr<Plugin> plugin) const;

  // Typed state, shared by the whole application.
  template <typename T>
  bool manage(T value) const;
  template <typename T>
  bool manage_shared(std::shared_ptr<T> value) const {
    return state_manager().manage_shared(std::move(value));
  }
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> try_state() const;
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> state() const;

  // Events. `emit` reaches every listener of `event`; `emit_to` the listeners that `target`
  // addresses (every listener for `Any`); `emit_filter` the listeners whose target passes
  // `filter`, and `Any` listeners. An event name that breaks the rule fails with
  // `IllegalEventName`; a page whose script cannot be evaluated ends the delivery with that error.
  // Without a payload, the payload is null.
  Result<void> emit(std::string_view event) const;
  Result<void> emit(std::string_view event, const json::Value& payload) const;
  Result<void> emit_to(const EventTarget& target, std::string_view event) const;
  Result<void> emit_to(const EventTarget& target, std::string_view event,
                       const json::Value& payload) const;
  Result<void> emit_filter(std::string_view event, const json::Value& payload,
                           TargetFilter filter) const;
  // A native handler listening as the application (`App`): it receives what is emitted to
  // everybody or to the application. `listen_any` listens as `Any` and receives every emission
  // of the event. `once` variants remove the handler after its first event.
  Result<EventId> listen(std::string_view event, EventHandler handler) const;
  Result<EventId> listen_any(std::string_view event, EventHandler handler) const;
  Result<EventId> once(std::string_view event, EventHandler handler) const;
  Result<EventId> once_any(std::string_view event, EventHandler handler) const;
  // Removes a native handler; an unknown id changes nothing.
  void unlisten(EventId id) const;
  // A native handler listening as `target`; the `Window`, `Webview` and application forms use this.
  Result<EventId> listen_as(const EventTarget& target, std::string_view event,
                            EventHandler handler) const;
  Result<EventId> once_as(const EventTarget& target, std::string_view event,
                          EventHandler handler) const;

  // The application menu. `set_menu` installs `menu` (keeping it in the menu stash) and returns
  // the previous one; `remove_menu` takes it away and returns it. Both run on the main thread.
  Result<std::optional<Menu>> set_menu(const Menu& menu) const;
  [[nodiscard]] std::optional<Menu> menu() const;
  Result<std::optional<Menu>> remove_menu() const;
  // Whether `id` names the current application menu.
  [[nodiscard]] bool is_menu_in_use(const std::string& id) const;
  // Called on the main thread for every menu activation, before the windows' menu listeners.
  void on_menu_event(GlobalMenuEventListener listener) const;

  // Runs `task` on the main thread: at once when called there, posted otherwise.
  Result<void> run_on_main_thread(std::move_only_function<void()> task) const;
  // Asks the application to exit with `code`; listeners of the exit request may prevent it.
  Result<void> request_exit(std::int32_t code) const;
  // Removes the tray icons and clears the resource tables before the process ends.
  void cleanup_before_exit() const;

 private:
  [[nodiscard]] StateManager& state_manager() const;

  runtime::RuntimeHandle m_runtime;
  std::shared_ptr<AppManager> m_manager;
};

template <typename T>
bool AppHandle::manage(T value) const {
  return state_manager().manage(std::move(value));
}
template <typename T>
std::shared_ptr<T> AppHandle::try_state() const {
  return state_manager().try_get<T>();
}
template <typename T>
std::shared_ptr<T> AppHandle::state() const {
  return state_manager().state<T>();
}

}  // namespace arvel
