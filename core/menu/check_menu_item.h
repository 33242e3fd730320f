#pragma once

#include "core/menu/menu_item.h"

namespace arvel {

struct CheckMenuItemOptions {
  MenuItemOptions item{};
  bool checked = false;
};

// An item with a check mark; activating it toggles the mark and reports its id.
class CheckMenuItem final : public Resource, public MenuObject {
 public:
  static Result<CheckMenuItem> create(const AppHandle& app, CheckMenuItemOptions options);

  using MenuObject::is_checked;
  using MenuObject::is_enabled;
  using MenuObject::set_accelerator;
  using MenuObject::set_checked;
  using MenuObject::set_enabled;
  using MenuObject::set_text;
  using MenuObject::text;

  CheckMenuItem(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
                runtime::platform::MenuNodePtr node)
      : MenuObject(std::move(runtime), std::move(manager), std::move(node)) {}
};

}  // namespace arvel
