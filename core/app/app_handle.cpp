/*
 * AppHandle's methods forward each call to one of the application manager's registries (windows,
 * web views, plugins, listeners, state, trays, resource tables) or to the runtime handle, and add
 * little logic of their own. The listener methods validate the event name before the registry sees
 * it. Runtime failures are wrapped into the application's `Error`. `cleanup_before_exit` tears
 * down the trays and the resource tables in a fixed order.
 */
#include "core/app/app_handle.h"

#include <nlohmann/json.hpp>

#include "core/event/listeners.h"
#include "core/manager/app_manager.h"
#include "core/manager/tray_manager.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "core/webview/webview.h"
#include "utils/try.h"

namespace arvel {

std::optional<Window> AppHandle::get_window(const std::string& label) const {
  return m_manager->windows().get(label);
}

std::optional<Webview> AppHandle::get_webview(const std::string& label) const {
  return m_manager->webviews().get(label);
}

std::vector<Window> AppHandle::windows() const { return m_manager->windows().all(); }

std::vector<Webview> AppHandle::webviews() const { return m_manager->webviews().all(); }

// Passes the plugin section of the application's configuration along with the plugin and this
// handle, so the registry needs nothing else from the caller.
Result<void> AppHandle::plugin(std::shared_ptr<Plugin> plugin) const {
  return m_manager->plugins().register_plugin(std::move(plugin), *this,
                                              m_manager->config().plugins);
}

Result<void> AppHandle::emit(std::string_view event) const {
  return emit(event, nullptr);
}

Result<void> AppHandle::emit(std::string_view event, const json::Value& payload) const {
  return m_manager->listeners().emit(event, payload);
}

Result<void> AppHandle::emit_to(const EventTarget& target, std::string_view event) const {
  return emit_to(target, event, nullptr);
}

Result<void> AppHandle::emit_to(const EventTarget& target, std::string_view event,
                                const json::Value& payload) const {
  return m_manager->listeners().emit_to(target, event, payload);
}

Result<void> AppHandle::emit_filter(std::string_view event, const json::Value& payload,
                                    TargetFilter filter) const {
  return m_manager->listeners().emit_filter(event, payload, std::move(filter));
}

// The name is parsed first. An illegal name returns the parse error through ARVEL_TRY, and no
// handler is registered.
Result<EventId> AppHandle::listen_as(const EventTarget& target, std::string_view event,
                                     EventHandler handler) const {
  auto name = ARVEL_TRY(EventName::parse(std::string(event)));
  return m_manager->listeners().listen(std::move(name), target, std::move(handler));
}

Result<EventId> AppHandle::once_as(const EventTarget& target, std::string_view event,
                                   EventHandler handler) const {
  auto name = ARVEL_TRY(EventName::parse(std::string(event)));
  return m_manager->listeners().once(std::move(name), target, std::move(handler));
}

// All four shorthand forms go through `listen_as` or `once_as`, so event names are checked in one
// place. Only the target differs: `App` for `listen` and `once`, `Any` for the `_any` forms.
Result<EventId> AppHandle::listen(std::string_view event, EventHandler handler) const {
  return listen_as(EventTarget::app(), event, std::move(handler));
}

Result<EventId> AppHandle::listen_any(std::string_view event, EventHandler handler) const {
  return listen_as(EventTarget::any(), event, std::move(handler));
}

Result<EventId> AppHandle::once(std::string_view event, EventHandler handler) const {
  return once_as(EventTarget::app(), event, std::move(handler));
}

Result<EventId> AppHandle::once_any(std::string_view event, EventHandler handler) const {
  return once_as(EventTarget::any(), event, std::move(handler));
}

void AppHandle::unlisten(EventId id) const { m_manager->listeners().unlisten(id); }

StateManager& AppHandle::state_manager() const { return m_manager->state(); }

// The runtime's own error type is converted into `Error`. On success nothing is returned, since
// the task itself yields no value.
Result<void> AppHandle::run_on_main_thread(std::move_only_function<void()> task) const {
  if (auto sent = m_runtime.run_on_main_thread(std::move(task)); !sent) {
    return std::unexpected(Error(sent.error()));
  }
  return {};
}

// ARVEL_TRY returns the runtime's failure as it is. On success, whatever the runtime returned is
// discarded.
Result<void> AppHandle::request_exit(std::int32_t code) const {
  ARVEL_TRY(m_runtime.request_exit(code));
  return {};
}

void AppHandle::cleanup_before_exit() const {
  // The tray icons leave the status area with their last copies, here on the main thread.
  { auto trays = m_manager->trays().take_all(); }
  // The application-wide table is cleared first, then each window's, then each web view's.
  // `windows()` and `webviews()` return copies taken from the registries at this moment.
  m_manager->resources_table().clear();
  for (const auto& window : windows()) window.resources_table().clear();
  for (const auto& webview : webviews()) webview.resources_table().clear();
}

}  // namespace arvel
