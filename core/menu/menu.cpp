/*
 * Builds Menu handles and implements the popup call and the install calls. Construction uses
 * make_node, which creates the native node on the main thread and appends each item's node there,
 * turning a layer failure into a Menu error. Installing defers to AppHandle::set_menu or
 * Window::set_menu, which keep the menu bookkeeping.
 */
#include "core/menu/menu.h"

#include "core/menu/menus.h"
#include "core/menu/native_window_call.h"

namespace arvel {

namespace platform = runtime::platform;

Result<Menu> Menu::create(const AppHandle& app, std::optional<MenuId> id) {
  // `create` is `with_items` with no items.
  return with_items(app, {}, std::move(id));
}

Result<Menu> Menu::with_items(const AppHandle& app, const std::vector<MenuItemKind>& items,
                              std::optional<MenuId> id) {
  auto node = make_node(app, platform::MenuNodeKind::Menu, id, [&](platform::MenuNode& node) -> Result<void> {
    for (const auto& item : items) {
      // Appending stops at the first failure. The partly filled node is then dropped, and the
      // error is returned.
      if (auto added = node.append(node_of(item)); !added) {
        return std::unexpected(error::Menu{added.error()});
      }
    }
    return {};
  });
  if (!node) return std::unexpected(std::move(node.error()));
  return Menu(app.runtime(), app.manager_ptr(), std::move(*node));
}

Result<void> MenuObject::popup(const Window& window, std::optional<runtime::Position> position) const {
  return menu_detail::call_with_native_window(
      window, [&](platform::NativeWindow& native, platform::AppChrome& chrome) -> Result<void> {
        std::optional<runtime::PhysicalPosition<double>> at;
        if (position) {
          // The position is converted with this window's own scale factor, so a logical (10, 20)
          // at scale 2.0 becomes physical (20, 40). The coordinates are then cast to double for
          // the chrome.
          const auto physical = position->to_physical(native.scale_factor());
          at = runtime::PhysicalPosition<double>{static_cast<double>(physical.x),
                                                 static_cast<double>(physical.y)};
        }
        chrome.popup_menu(native, node(), at);
        return {};
      });
}

Result<std::optional<Menu>> Menu::set_as_app_menu() const {
  auto app = app_handle();
  // Without a live application manager there is nothing to install into, so FailedToReceiveMessage
  // is returned.
  if (!app) return std::unexpected(error::FailedToReceiveMessage{});
  return app->set_menu(*this);
}

Result<std::optional<Menu>> Menu::set_as_window_menu(const Window& window) const {
  return window.set_menu(*this);
}

}  // namespace arvel
