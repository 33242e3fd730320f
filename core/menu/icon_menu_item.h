#pragma once

#include "core/menu/menu_item.h"

namespace arvel {

struct IconMenuItemOptions {
  MenuItemOptions item{};
  // Pixels or a system image; none by default.
  runtime::platform::MenuIcon icon{};
};

// An item with an icon beside its text.
class IconMenuItem final : public Resource, public MenuObject {
 public:
  static Result<IconMenuItem> create(const AppHandle& app, IconMenuItemOptions options);

  using MenuObject::is_enabled;
  using MenuObject::set_accelerator;
  using MenuObject::set_enabled;
  using MenuObject::set_icon;
  using MenuObject::set_native_icon;
  using MenuObject::set_text;
  using MenuObject::text;

  IconMenuItem(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
               runtime::platform::MenuNodePtr node)
      : MenuObject(std::move(runtime), std::move(manager), std::move(node)) {}
};

}  // namespace arvel
