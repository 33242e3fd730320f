#pragma once

#include <optional>
#include <string>

#include "core/menu/menu_object.h"
#include "core/resources/resource.h"

namespace arvel {

struct MenuItemOptions {
  std::optional<MenuId> id{};
  std::string text{};
  bool enabled = true;
  // Parsed by the native menu layer; text that is not an accelerator gives none.
  std::optional<std::string> accelerator{};
};

// A plain item with text; activating it reports its id.
class MenuItem final : public Resource, public MenuObject {
 public:
  static Result<MenuItem> create(const AppHandle& app, MenuItemOptions options);

  using MenuObject::is_enabled;
  using MenuObject::set_accelerator;
  using MenuObject::set_enabled;
  using MenuObject::set_text;
  using MenuObject::text;

  MenuItem(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
           runtime::platform::MenuNodePtr node)
      : MenuObject(std::move(runtime), std::move(manager), std::move(node)) {}
};

}  // namespace arvel
