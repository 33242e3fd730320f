/*
 * Builds the standard menu bar from predefined items. `predefined` makes a list of items, and
 * `submenu` turns a list result into a submenu while carrying any earlier failure through.
 * `default_menu` builds six submenus and returns the first failure through ARVEL_TRY. The Window
 * and Help submenus get the reserved ids that init_app_menu searches for.
 */
#include "core/menu/default_menu.h"

#include "core/manager/app_manager.h"
#include "core/menu/app_menu.h"
#include "core/menu/menus.h"
#include "utils/try.h"

namespace arvel {

namespace platform = runtime::platform;
using Action = platform::PredefinedAction;

namespace {

// The About item's metadata: the package's name and version, the bundle's copyright and
// publisher (as the only author); nothing else.
platform::AboutMetadata about_metadata(const AppManager& manager) {
  platform::AboutMetadata about;
  about.name = manager.package_info().name;
  about.version = manager.package_info().version.to_string();
  const auto& bundle = manager.config().bundle;
  about.copyright = bundle.copyright;
  // A publisher becomes a one-element author list; with no publisher, `authors` keeps its default.
  if (bundle.publisher) about.authors = std::vector<std::string>{*bundle.publisher};
  return about;
}

// Predefined items, made in order; the first failure is the result.
Result<std::vector<MenuItemKind>> predefined(const AppHandle& app,
                                             std::initializer_list<Action> actions) {
  std::vector<MenuItemKind> items;
  // Items are made in the order given. For example, {Minimize, Maximize, Separator, CloseWindow}
  // gives four handles in that order.
  for (Action action : actions) {
    // On a failure, the items already made are dropped along with the vector.
    auto item = ARVEL_TRY(PredefinedMenuItem::create(app, action));
    items.emplace_back(std::move(item));
  }
  return items;
}

Result<MenuItemKind> submenu(const AppHandle& app, std::string text,
                             const Result<std::vector<MenuItemKind>>& items,
                             std::optional<MenuId> id = std::nullopt) {
  // Because this takes a list result, a failure inside `predefined` comes out here as the
  // submenu's failure, before any submenu is made.
  if (!items) return std::unexpected(items.error());
  auto made = ARVEL_TRY(
      Submenu::create(app, SubmenuOptions{.id = std::move(id), .text = std::move(text)}, *items));
  return MenuItemKind(std::move(made));
}

}  // namespace

Result<Menu> default_menu(const AppHandle& app) {
  const AppManager& manager = app.manager();
  const std::string app_name = manager.package_info().name;
  auto about = about_metadata(manager);

  // The creation order differs from the bar order. Only the final with_items call fixes where each
  // submenu appears.
  auto window = ARVEL_TRY(submenu(
      app, "Window",
      predefined(app, {Action::Minimize, Action::Maximize, Action::Separator, Action::CloseWindow}),
      MenuId(k_window_menu_id)));
  // Help starts empty. The empty vector converts implicitly to a successful Result.
  auto help = ARVEL_TRY(submenu(app, "Help", std::vector<MenuItemKind>{}, MenuId(k_help_menu_id)));

  // The About item is made on its own because it alone carries metadata. With no text given, the
  // native layer chooses its text.
  auto about_item =
      ARVEL_TRY(PredefinedMenuItem::create(app, Action::About, std::nullopt, std::move(about)));
  auto app_items = predefined(app, {Action::Separator, Action::Services, Action::Separator,
                                    Action::Hide, Action::HideOthers, Action::Separator,
                                    Action::Quit});
  // About is prepended only when the list succeeded, giving About, Separator, Services and so on.
  // A failed list is left for `submenu` to return.
  if (app_items) app_items->insert(app_items->begin(), MenuItemKind(std::move(about_item)));
  auto application = ARVEL_TRY(submenu(app, app_name, app_items));

  auto file = ARVEL_TRY(submenu(app, "File", predefined(app, {Action::CloseWindow})));
  auto edit =
      ARVEL_TRY(submenu(app, "Edit",
                        predefined(app, {Action::Undo, Action::Redo, Action::Separator, Action::Cut,
                                         Action::Copy, Action::Paste, Action::SelectAll})));
  auto view = ARVEL_TRY(submenu(app, "View", predefined(app, {Action::Fullscreen})));

  // Bar order: application, File, Edit, View, Window, Help.
  return Menu::with_items(app, {std::move(application), std::move(file), std::move(edit),
                                std::move(view), std::move(window), std::move(help)});
}

// The static member forwards to the free function.
Result<Menu> Menu::default_menu(const AppHandle& app) { return arvel::default_menu(app); }

}  // namespace arvel
