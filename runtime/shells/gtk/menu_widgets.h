#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "runtime/platform/menu.h"
#include "runtime/shells/gtk/g_object_ptr.h"

// GTK widgets for the neutral menu model: a menu bar or a popup menu built from a node tree, kept
// up to date in place while the tree keeps its shape.
namespace arvel::runtime::gtk {

class GtkNativeWindow;

// Carries out what an activated item asks for (the shell's menu presenter).
class MenuActivator {
 public:
  virtual ~MenuActivator() = default;
  // `window` is the window whose menu bar, accelerator or popup menu was used.
  virtual void activate(const platform::MenuNodePtr& item,
                        const std::weak_ptr<GtkNativeWindow>& window) = 0;
};

// What the widgets of one presented menu share: who acts on an activation, the window the menu
// belongs to, and the accelerator group its items bind their keys in.
struct MenuWidgetContext {
  std::weak_ptr<MenuActivator> activator;
  std::weak_ptr<GtkNativeWindow> window;
  GObjectPtr<GtkAccelGroup> accel_group;
};

// A new (floating) `GtkMenuBar` or `GtkMenu` holding `menu`'s children. Main thread only.
[[nodiscard]] GtkWidget* build_menu_bar(const platform::MenuNode& menu,
                                        const std::shared_ptr<MenuWidgetContext>& context);
[[nodiscard]] GtkWidget* build_menu(const platform::MenuNode& menu,
                                    const std::shared_ptr<MenuWidgetContext>& context);

// Replaces the items of `shell` with new ones built from `menu`, keeping the shell itself.
void refill_menu_shell(GtkMenuShell* shell, const platform::MenuNode& menu,
                       const std::shared_ptr<MenuWidgetContext>& context);

// Brings the items of `shell` (built from `menu`) up to date with the model in place: texts,
// enabled and checked flags, accelerators, icons. False when the children differ in number,
// order or identity, or an icon came or went: the shell must then be built anew.
[[nodiscard]] bool sync_menu_shell(GtkMenuShell* shell, const platform::MenuNode& menu);

// The node an item widget presents, or null for a widget that is not one of ours.
[[nodiscard]] platform::MenuNode* menu_node_of(GtkWidget* item);

// `text` with its "&" mnemonic marks written as GTK marks them ("C&lose" -> "C_lose").
[[nodiscard]] std::string mnemonic_label(std::string_view text);

}  // namespace arvel::runtime::gtk
