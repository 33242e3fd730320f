#pragma once

#include <optional>
#include <string>

#include "core/menu/menu_object.h"
#include "core/resources/resource.h"

namespace arvel {

// An item whose action the native menu layer performs by itself (copy, quit, a separator...).
// Without its own text it takes the layer's text and accelerator for the action.
class PredefinedMenuItem final : public Resource, public MenuObject {
 public:
  static Result<PredefinedMenuItem> create(
      const AppHandle& app, runtime::platform::PredefinedAction action,
      std::optional<std::string> text = std::nullopt,
      std::optional<runtime::platform::AboutMetadata> about = std::nullopt);

  using MenuObject::set_text;
  using MenuObject::text;

  PredefinedMenuItem(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
                     runtime::platform::MenuNodePtr node)
      : MenuObject(std::move(runtime), std::move(manager), std::move(node)) {}
};

}  // namespace arvel
