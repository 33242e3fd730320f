#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/app/app_handle.h"
#include "core/menu/menu_event.h"
#include "core/menu/window_menu_slot.h"
#include "core/resources/resource_table.h"
#include "runtime/pending.h"

namespace arvel {

class Webview;

// A window of the application. Cheap to copy; copies share state.
class Window {
 public:
  Window(runtime::DetachedWindow detached, AppHandle app);

  [[nodiscard]] const std::string& label() const { return m_inner->detached.label; }
  [[nodiscard]] runtime::WindowId id() const { return m_inner->detached.id; }
  [[nodiscard]] const runtime::WindowDispatch& dispatcher() const {
    return m_inner->detached.dispatcher;
  }
  [[nodiscard]] const AppHandle& app_handle() const { return m_inner->app; }

  // Native objects a page reached through this window; emptied before the application exits.
  [[nodiscard]] ResourceTable& resources_table() const { return *m_inner->resources; }

  // The registered web views whose window this is.
  [[nodiscard]] std::vector<Webview> webviews() const;
  // True when every web view of the window bears the window's label (or there is none).
  [[nodiscard]] bool is_webview_window() const;

  // Events: every emission reaches the application's one event bus (see `AppHandle`). `listen`
  // and `once` register a native handler listening as this window (`Window`): it receives
  // what is emitted to everybody, to the window, or to its label.
  Result<void> emit(std::string_view event) const { return app_handle().emit(event); }
  Result<void> emit(std::string_view event, const json::Value& payload) const {
    return app_handle().emit(event, payload);
  }
  Result<void> emit_to(const EventTarget& target, std::string_view event) const {
    return app_handle().emit_to(target, event);
  }
  Result<void> emit_to(const EventTarget& target, std::string_view event,
                       const json::Value& payload) const {
    return app_handle().emit_to(target, event, payload);
  }
  Result<void> emit_filter(std::string_view event, const json::Value& payload,
                           TargetFilter filter) const {
    return app_handle().emit_filter(event, payload, std::move(filter));
  }
  Result<EventId> listen(std::string_view event, EventHandler handler) const {
    return app_handle().listen_as(EventTarget::window(label()), event, std::move(handler));
  }
  Result<EventId> once(std::string_view event, EventHandler handler) const {
    return app_handle().once_as(EventTarget::window(label()), event, std::move(handler));
  }
  void unlisten(EventId id) const { app_handle().unlisten(id); }

  // Menus. `set_menu` installs the window's own menu and returns the menu the window showed
  // before (its own, or the application menu); `menu` is the one it shows now; `remove_menu`
  // takes its own menu away (the window then shows the application menu) and returns it.
  // Menus no longer installed anywhere leave the application's stash.
  Result<std::optional<Menu>> set_menu(const Menu& menu) const;
  [[nodiscard]] std::optional<Menu> menu() const;
  Result<std::optional<Menu>> remove_menu() const;
  // Called with this window for every menu activation, after the global menu listeners;
  // replaces an earlier listener of this window.
  void on_menu_event(WindowMenuEventListener listener) const;

  friend bool operator==(const Window& a, const Window& b) { return a.m_inner == b.m_inner; }

 private:
  struct Inner {
    runtime::DetachedWindow detached;
    AppHandle app;
    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
    std::shared_ptr<WindowMenuSlot> menu = std::make_shared<WindowMenuSlot>();
  };
  std::shared_ptr<Inner> m_inner;
};

}  // namespace arvel
