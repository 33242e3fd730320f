#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/menu/menu_object.h"
#include "core/resources/resource.h"

namespace arvel {

struct SubmenuOptions {
  std::optional<MenuId> id{};
  std::string text{};
  bool enabled = true;
  runtime::platform::MenuIcon icon{};
};

// A submenu: an entry with text that opens its own ordered children.
class Submenu final : public Resource, public MenuObject {
 public:
  // Then `items` appended in order. (An overload rather than a default argument: the item kinds
  // are incomplete here, and some compilers build a default argument where it is declared.)
  static Result<Submenu> create(const AppHandle& app, SubmenuOptions options);
  static Result<Submenu> create(const AppHandle& app, SubmenuOptions options,
                                const std::vector<MenuItemKind>& items);

  using MenuObject::append;
  using MenuObject::append_items;
  using MenuObject::get;
  using MenuObject::insert;
  using MenuObject::insert_items;
  using MenuObject::is_enabled;
  using MenuObject::items;
  using MenuObject::popup;
  using MenuObject::prepend;
  using MenuObject::remove;
  using MenuObject::remove_at;
  using MenuObject::set_enabled;
  using MenuObject::set_icon;
  using MenuObject::set_native_icon;
  using MenuObject::set_text;
  using MenuObject::text;

  // Makes this submenu the system's Window menu or Help menu of the application. This platform
  // has no such roles; the application records them.
  Result<void> set_as_windows_menu_for_nsapp() const;
  Result<void> set_as_help_menu_for_nsapp() const;

  Submenu(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
          runtime::platform::MenuNodePtr node)
      : MenuObject(std::move(runtime), std::move(manager), std::move(node)) {}
};

}  // namespace arvel
