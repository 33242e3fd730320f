/*
 * Implements the shared menu handle: construction, main-thread access to the node, the property
 * and child operations, and conversion between MenuItemKind variants and native nodes. Every
 * operation goes through with_node, which runs its lambda on the main thread through
 * call_on_main_thread. The child operations map the layer's string errors to error::Menu. Copies
 * of a handle share one Inner, so the node lives as long as the last copy, and Inner's destructor
 * moves the node's release onto the main thread.
 */
#include "core/menu/menu_object.h"

#include "core/app/app_handle.h"
#include "core/menu/menus.h"
#include "utils/fatal.h"
#include "utils/image/rgba_icon.h"

namespace arvel {

namespace platform = runtime::platform;

// Delegates to the main constructor, taking the runtime and a weak manager reference from `app`.
MenuObject::MenuObject(const AppHandle& app, platform::MenuNodePtr node)
    : MenuObject(app.runtime(), app.manager_ptr(), std::move(node)) {}

MenuObject::MenuObject(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
                       platform::MenuNodePtr node)
    // A node's id never changes after it is made, so it is read once here, on any thread.
    : m_inner(std::make_shared<Inner>(
          Inner{node->id(), std::move(runtime), std::move(manager), std::move(node)})) {}

MenuObject::Inner::~Inner() {
  // With no node, or when already on the main thread, the member destructor releases the node
  // right here.
  if (!node || runtime.is_main_thread()) return;
  // The last handle went on another thread: the node goes on the main thread. When the loop has
  // ended the task is dropped here, and the node with it.
  (void)runtime.run_on_main_thread([node = std::move(node)]() mutable { node.reset(); });
}

std::optional<AppHandle> MenuObject::app_handle() const {
  // The manager reference is weak. Once the application manager is gone, no handle can be rebuilt.
  auto manager = m_inner->manager.lock();
  if (!manager) return std::nullopt;
  return AppHandle(m_inner->runtime, std::move(manager));
}

const platform::MenuNodePtr& MenuObject::node() const {
  // Touching the node from another thread aborts the program rather than returning an error.
  if (!runtime().is_main_thread()) fatal("menu nodes are used on the main thread only");
  return m_inner->node;
}

// The header only forward-declares AppHandle, so the make_node template reaches the runtime
// through this out-of-line function.
const runtime::RuntimeHandle& MenuObject::runtime_of(const AppHandle& app) { return app.runtime(); }

// --- Properties ---

Result<std::string> MenuObject::text() const {
  return with_node([](platform::MenuNode& node) { return node.text(); });
}

Result<void> MenuObject::set_text(std::string text) const {
  return with_node([&](platform::MenuNode& node) { node.set_text(std::move(text)); });
}

Result<bool> MenuObject::is_enabled() const {
  return with_node([](platform::MenuNode& node) { return node.enabled(); });
}

Result<void> MenuObject::set_enabled(bool enabled) const {
  return with_node([&](platform::MenuNode& node) { node.set_enabled(enabled); });
}

Result<void> MenuObject::set_accelerator(const std::optional<std::string>& accelerator) const {
  // The text is parsed on the calling thread, and only the parsed result is passed to the
  // main-thread task.
  std::optional<platform::Accelerator> parsed;
  if (accelerator) parsed = platform::Accelerator::parse(*accelerator);
  return with_node([&](platform::MenuNode& node) { node.set_accelerator(std::move(parsed)); });
}

Result<bool> MenuObject::is_checked() const {
  return with_node([](platform::MenuNode& node) { return node.checked(); });
}

Result<void> MenuObject::set_checked(bool checked) const {
  return with_node([&](platform::MenuNode& node) { node.set_checked(checked); });
}

Result<void> MenuObject::set_icon(const std::shared_ptr<Image>& icon) const {
  platform::MenuIcon native;
  // A null image leaves `native` default-constructed, so the item's icon is cleared.
  if (icon) {
    auto rgba = to_rgba_icon(*icon);
    // An image that cannot be converted to RGBA is rejected before any main-thread work starts.
    if (!rgba) return std::unexpected(error::BadMenuIcon{std::move(rgba.error())});
    native = platform::RgbaImage{std::move(rgba->rgba), rgba->width, rgba->height};
  }
  return with_node([&](platform::MenuNode& node) { node.set_icon(std::move(native)); });
}

Result<void> MenuObject::set_native_icon(std::optional<platform::NativeIcon> icon) const {
  platform::MenuIcon native;
  // Passing no icon clears the item's icon, just as a null image does in set_icon.
  if (icon) native = *icon;
  return with_node([&](platform::MenuNode& node) { node.set_icon(native); });
}

// --- Children ---

namespace {
// The native layer reports failures as plain strings. This wraps them so every child operation
// returns the same error type.
Result<void> layer_result(const std::expected<void, std::string>& done) {
  if (!done) return std::unexpected(error::Menu{done.error()});
  return {};
}
}  // namespace

Result<void> MenuObject::append(const MenuItemKind& item) const {
  return with_node([&](platform::MenuNode& node) { return layer_result(node.append(node_of(item))); });
}

Result<void> MenuObject::append_items(const std::vector<MenuItemKind>& items) const {
  return with_node([&](platform::MenuNode& node) -> Result<void> {
    for (const auto& item : items) {
      // The first failure is returned, and the children appended before it stay in the menu.
      if (auto done = layer_result(node.append(node_of(item))); !done) return done;
    }
    return {};
  });
}

// Prepending is inserting at position 0.
Result<void> MenuObject::prepend(const MenuItemKind& item) const { return insert(item, 0); }

Result<void> MenuObject::insert(const MenuItemKind& item, std::size_t position) const {
  return with_node(
      [&](platform::MenuNode& node) { return layer_result(node.insert(node_of(item), position)); });
}

Result<void> MenuObject::insert_items(const std::vector<MenuItemKind>& items,
                                      std::size_t position) const {
  return with_node([&](platform::MenuNode& node) -> Result<void> {
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Each item goes at `position + i`. For example, items a, b and c inserted at 2 end up at
      // positions 2, 3 and 4, in that order.
      if (auto done = layer_result(node.insert(node_of(items[i]), position + i)); !done) {
        return done;
      }
    }
    return {};
  });
}

Result<void> MenuObject::remove(const MenuItemKind& item) const {
  // The item's node is found through node_of, which asserts the main thread, as the whole lambda
  // already runs there.
  return with_node(
      [&](platform::MenuNode& node) { return layer_result(node.remove(*node_of(item))); });
}

Result<std::optional<MenuItemKind>> MenuObject::remove_at(std::size_t position) const {
  return with_node([&](platform::MenuNode& node) -> std::optional<MenuItemKind> {
    auto removed = node.remove_at(position);
    // A position past the end removes nothing, and the result is an empty optional, not an error.
    if (!removed) return std::nullopt;
    // The detached node is wrapped in a new handle of the matching kind, sharing this handle's
    // manager reference.
    return item_kind_from_node(runtime(), m_inner->manager, std::move(removed));
  });
}

Result<std::vector<MenuItemKind>> MenuObject::items() const {
  return with_node([&](platform::MenuNode& node) {
    std::vector<MenuItemKind> out;
    // Each child is wrapped in a new handle that shares the same native node, so changes made
    // through it show in this menu.
    out.reserve(node.children().size());
    for (const auto& child : node.children()) {
      out.push_back(item_kind_from_node(runtime(), m_inner->manager, child));
    }
    return out;
  });
}

Result<std::optional<MenuItemKind>> MenuObject::get(const MenuId& id) const {
  return with_node([&](platform::MenuNode& node) -> std::optional<MenuItemKind> {
    for (const auto& child : node.children()) {
      // Ids may repeat, so the first child in order whose id matches is returned.
      if (child->id() == id) return item_kind_from_node(runtime(), m_inner->manager, child);
    }
    return std::nullopt;
  });
}

// --- MenuItemKind ---

const platform::MenuNodePtr& node_of(const MenuItemKind& item) {
  // Calls the alternative's node(), so it fatals off the main thread.
  return std::visit([](const auto& handle) -> const platform::MenuNodePtr& { return handle.node(); },
                    item);
}

const MenuId& id_of(const MenuItemKind& item) {
  return std::visit([](const auto& handle) -> const MenuId& { return handle.id(); }, item);
}

MenuItemKind item_kind_from_node(const runtime::RuntimeHandle& runtime,
                                 std::weak_ptr<AppManager> manager, platform::MenuNodePtr node) {
  using K = platform::MenuNodeKind;
  // The node's kind picks the handle type. Normal nodes, and any Menu node, fall through to a
  // plain MenuItem.
  switch (node->kind()) {
    case K::Submenu:
      return Submenu(runtime, std::move(manager), std::move(node));
    case K::Check:
      return CheckMenuItem(runtime, std::move(manager), std::move(node));
    case K::Icon:
      return IconMenuItem(runtime, std::move(manager), std::move(node));
    case K::Predefined:
      return PredefinedMenuItem(runtime, std::move(manager), std::move(node));
    case K::Normal:
    case K::Menu:  // the layer never makes a menu a child
      break;
  }
  return MenuItem(runtime, std::move(manager), std::move(node));
}

}  // namespace arvel
