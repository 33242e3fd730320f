#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/error.h"
#include "core/app/main_thread_call.h"
#include "core/menu/menu_item_kind.h"
#include "runtime/dispatch.h"
#include "runtime/dpi.h"
#include "runtime/platform/menu.h"
#include "utils/try.h"

namespace arvel {

class AppHandle;
class AppManager;
class Image;
class Window;

// The name of a menu or item: given by its creator, or a fresh one from the native menu layer.
// Ids need not be unique; lookups take the first match.
using MenuId = std::string;

// What every menu handle is: a shared reference to one native menu node with its id. Copies
// share the node; the node is touched only on the main thread (every operation from another
// thread is posted and waited for), and when the last handle goes the node is released there.
//
// The handle holds the runtime and only a weak reference to the application manager: the
// manager's menu stash holds menus, so a strong one would keep the manager alive forever.
class MenuObject {
 public:
  [[nodiscard]] const MenuId& id() const { return m_inner->id; }
  [[nodiscard]] const runtime::RuntimeHandle& runtime() const { return m_inner->runtime; }
  // The application, while it exists.
  [[nodiscard]] std::optional<AppHandle> app_handle() const;
  // The native node. Main thread only (asserted).
  [[nodiscard]] const runtime::platform::MenuNodePtr& node() const;

  // Runs `fn(node)` on the main thread and returns its answer (see `call_on_main_thread`).
  template <typename F>
  auto with_node(F&& fn) const {
    return call_on_main_thread(runtime(), [&]() { return fn(*m_inner->node); });
  }

  // Two handles are equal when they share the node.
  friend bool operator==(const MenuObject& a, const MenuObject& b) {
    return a.m_inner->node == b.m_inner->node;
  }

 protected:
  // Wraps a node made on the main thread.
  MenuObject(const AppHandle& app, runtime::platform::MenuNodePtr node);
  MenuObject(runtime::RuntimeHandle runtime, std::weak_ptr<AppManager> manager,
             runtime::platform::MenuNodePtr node);

  // Makes a node on the main thread with `init` applied there.
  template <typename Init>
  static Result<runtime::platform::MenuNodePtr> make_node(const AppHandle& app,
                                                          runtime::platform::MenuNodeKind kind,
                                                          const std::optional<MenuId>& id,
                                                          Init&& init);
  static const runtime::RuntimeHandle& runtime_of(const AppHandle& app);

  // Properties; each handle type publishes the ones its kind has.
  [[nodiscard]] Result<std::string> text() const;
  Result<void> set_text(std::string text) const;
  [[nodiscard]] Result<bool> is_enabled() const;
  Result<void> set_enabled(bool enabled) const;
  // Text that is not an accelerator leaves the item without one; that is not an error.
  Result<void> set_accelerator(const std::optional<std::string>& accelerator) const;
  [[nodiscard]] Result<bool> is_checked() const;
  Result<void> set_checked(bool checked) const;
  // `BadMenuIcon` when the image's bytes do not match its dimensions.
  Result<void> set_icon(const std::shared_ptr<Image>& icon) const;
  Result<void> set_native_icon(std::optional<runtime::platform::NativeIcon> icon) const;

  // Children, for menus and submenus. Layer failures (an item that is not a child, a position
  // past the end) are `Menu` errors.
  Result<void> append(const MenuItemKind& item) const;
  // In order; the first failure stops, items already added stay.
  Result<void> append_items(const std::vector<MenuItemKind>& items) const;
  Result<void> prepend(const MenuItemKind& item) const;
  Result<void> insert(const MenuItemKind& item, std::size_t position) const;
  // Each later item at the next position.
  Result<void> insert_items(const std::vector<MenuItemKind>& items, std::size_t position) const;
  Result<void> remove(const MenuItemKind& item) const;
  // The removed child, or nothing when `position` is past the end.
  Result<std::optional<MenuItemKind>> remove_at(std::size_t position) const;
  [[nodiscard]] Result<std::vector<MenuItemKind>> items() const;
  // The first child whose id is `id`.
  [[nodiscard]] Result<std::optional<MenuItemKind>> get(const MenuId& id) const;
  // Shows the menu or submenu over `window` as a context menu: at `position` (logical or
  // physical, from the window's content area) or at the pointer. `FailedToReceiveMessage` when
  // the window is gone.
  Result<void> popup(const Window& window,
                     std::optional<runtime::Position> position = std::nullopt) const;

 private:
  struct Inner {
    MenuId id;
    runtime::RuntimeHandle runtime;
    std::weak_ptr<AppManager> manager;
    runtime::platform::MenuNodePtr node;
    ~Inner();
  };
  std::shared_ptr<Inner> m_inner;
};

// The native node of any item or submenu. Main thread only.
[[nodiscard]] const runtime::platform::MenuNodePtr& node_of(const MenuItemKind& item);
// The id of any item or submenu.
[[nodiscard]] const MenuId& id_of(const MenuItemKind& item);
// The handle of the right type for a child node (never a menu). Main thread only.
[[nodiscard]] MenuItemKind item_kind_from_node(const runtime::RuntimeHandle& runtime,
                                               std::weak_ptr<AppManager> manager,
                                               runtime::platform::MenuNodePtr node);

template <typename Init>
Result<runtime::platform::MenuNodePtr> MenuObject::make_node(const AppHandle& app,
                                                             runtime::platform::MenuNodeKind kind,
                                                             const std::optional<MenuId>& id,
                                                             Init&& init) {
  return call_on_main_thread(runtime_of(app), [&]() -> Result<runtime::platform::MenuNodePtr> {
    auto node = runtime::platform::MenuNode::create(kind, id.value_or(MenuId{}));
    ARVEL_TRY(init(*node));
    return node;
  });
}

}  // namespace arvel
