/*
 * Builds submenu nodes through `make_node`, passing a callback that fills the new node with the
 * options' text, enabled state and icon, then appends the given items in their order. The first
 * append that fails ends the callback with a `Menu` error, and any error from `make_node` is
 * returned unchanged. A successful node is wrapped with the app's runtime and manager. The two
 * role setters only record this submenu with the application's menu manager.
 */
#include "core/menu/submenu.h"

#include "core/manager/app_manager.h"
#include "core/manager/menu_manager.h"
#include "core/menu/menus.h"

namespace arvel {

namespace platform = runtime::platform;

// Same as the three-argument overload with an empty item list, so the node only gets its options.
Result<Submenu> Submenu::create(const AppHandle& app, SubmenuOptions options) {
  return create(app, std::move(options), {});
}

Result<Submenu> Submenu::create(const AppHandle& app, SubmenuOptions options,
                                const std::vector<MenuItemKind>& items) {
  auto node = make_node(app, platform::MenuNodeKind::Submenu, options.id,
                        [&](platform::MenuNode& node) -> Result<void> {
                          node.set_text(std::move(options.text));
                          node.set_enabled(options.enabled);
                          node.set_icon(std::move(options.icon));
                          for (const auto& item : items) {
                            // Each item's node is appended to the end, so the children keep the
                            // vector's order.
                            if (auto added = node.append(node_of(item)); !added) {
                              return std::unexpected(error::Menu{added.error()});
                            }
                          }
                          return {};
                        });
  if (!node) return std::unexpected(std::move(node.error()));
  return Submenu(app.runtime(), app.manager_ptr(), std::move(*node));
}

Result<void> Submenu::set_as_windows_menu_for_nsapp() const {
  // When `app_handle()` yields nothing, nothing is recorded, yet the call still reports success.
  if (auto app = app_handle()) app->manager().menus().set_windows_menu(*this);
  return {};
}

Result<void> Submenu::set_as_help_menu_for_nsapp() const {
  if (auto app = app_handle()) app->manager().menus().set_help_menu(*this);
  return {};
}

}  // namespace arvel
