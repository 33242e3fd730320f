#pragma once

#include <optional>
#include <vector>

#include "core/menu/menu_object.h"
#include "core/resources/resource.h"
#include "runtime/dpi.h"

namespace arvel {

class Window;

// A menu: ordered children (items and submenus). It can be the application menu, a window's
// menu or a context menu popped up over a window.
class Menu final : public Resource, public MenuObject {
 public:
  // With a fresh id, or the given one; then `items` appended in order.
  static Result<Menu> create(const AppHandle& app, std::optional<MenuId> id = std::nullopt);
  static Result<Menu> with_items(const AppHandle& app, const std::vector<MenuItemKind>& items,
                                 std::optional<MenuId> id = std::nullopt);
  // The application's standard menu bar (see default_menu.h).
  static Result<Menu> default_menu(const AppHandle& app);

  using MenuObject::append;
  using MenuObject::append_items;
  using MenuObject::get;
  using MenuObject::insert;
  using MenuObject::insert_items;
  using MenuObject::items;
  using MenuObject::popup;
  using MenuObject::prepend;
  using MenuObject::remove;
  using MenuObject::remove_at;

  // Installs the menu as the application menu; the previous one, if any.
  Result<std::optional<Menu>> set_as_app_menu() const;
  // Installs the menu as `window`'s own menu; the menu the window showed before, if any.
  Result<std::optional<Menu>> set_as_window_menu(const Window& window) const;

  // For a handle of a node made elsewhere (the application's own records).
  Menu(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
       runtime::platform::MenuNodePtr node)
      : MenuObject(std::move(runtime), std::move(manager), std::move(node)) {}
};

}  // namespace arvel
