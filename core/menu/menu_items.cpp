// The factories of the four item kinds.
#include "core/app/app_handle.h"
#include "core/menu/menus.h"

namespace arvel {

namespace platform = runtime::platform;

namespace {
// Shared by the normal, check and icon factories. The text is moved out of the options, which are
// not used afterwards. The accelerator is set to whatever Accelerator::parse returns.
void apply(platform::MenuNode& node, MenuItemOptions& options) {
  node.set_text(std::move(options.text));
  node.set_enabled(options.enabled);
  if (options.accelerator) node.set_accelerator(platform::Accelerator::parse(*options.accelerator));
}
}  // namespace

Result<MenuItem> MenuItem::create(const AppHandle& app, MenuItemOptions options) {
  // make_node creates the node on the main thread and runs this initializer there, so the node is
  // fully set up before any handle wraps it.
  auto node = make_node(app, platform::MenuNodeKind::Normal, options.id,
                        [&](platform::MenuNode& node) -> Result<void> {
                          apply(node, options);
                          return {};
                        });
  if (!node) return std::unexpected(std::move(node.error()));
  return MenuItem(app.runtime(), app.manager_ptr(), std::move(*node));
}

// The check mark is applied after the common options, inside the same main-thread task.
Result<CheckMenuItem> CheckMenuItem::create(const AppHandle& app, CheckMenuItemOptions options) {
  auto node = make_node(app, platform::MenuNodeKind::Check, options.item.id,
                        [&](platform::MenuNode& node) -> Result<void> {
                          apply(node, options.item);
                          node.set_checked(options.checked);
                          return {};
                        });
  if (!node) return std::unexpected(std::move(node.error()));
  return CheckMenuItem(app.runtime(), app.manager_ptr(), std::move(*node));
}

Result<IconMenuItem> IconMenuItem::create(const AppHandle& app, IconMenuItemOptions options) {
  auto node = make_node(app, platform::MenuNodeKind::Icon, options.item.id,
                        [&](platform::MenuNode& node) -> Result<void> {
                          apply(node, options.item);
                          node.set_icon(std::move(options.icon));
                          return {};
                        });
  if (!node) return std::unexpected(std::move(node.error()));
  return IconMenuItem(app.runtime(), app.manager_ptr(), std::move(*node));
}

// Predefined items skip make_node. Their node comes from MenuNode::predefined and takes no id, and
// the native layer fills in the text or About metadata when they are absent.
Result<PredefinedMenuItem> PredefinedMenuItem::create(
    const AppHandle& app, platform::PredefinedAction action, std::optional<std::string> text,
    std::optional<platform::AboutMetadata> about) {
  auto node = call_on_main_thread(app.runtime(), [&] {
    return platform::MenuNode::predefined(action, std::move(text), std::move(about));
  });
  // A failure here can only come from the main-thread call itself.
  if (!node) return std::unexpected(std::move(node.error()));
  return PredefinedMenuItem(app.runtime(), app.manager_ptr(), std::move(*node));
}

}  // namespace arvel
