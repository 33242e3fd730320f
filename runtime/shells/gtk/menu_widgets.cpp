/*
 * Builds GTK menu bars and popup menus from a platform MenuNode tree and keeps them in step with
 * it. build_item makes one widget per node and recurses through fill for submenus. It hangs an
 * ItemRecord on each widget as object data. apply_state pushes the node's label, icon,
 * sensitivity, check state and accelerator into its widget, and caches what it showed so that
 * repeated syncs skip unchanged GTK calls. sync_children walks the existing widgets and the
 * presented nodes side by side and returns false once they stop matching, so the caller can
 * rebuild with refill_menu_shell. Each public entry point asserts that it runs on the main thread.
 */
#include "runtime/shells/gtk/menu_widgets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/shells/gtk/accel_binding.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/native_icon_names.h"
#include "runtime/shells/gtk/pixbuf.h"

namespace arvel::runtime::gtk {
namespace {

using platform::MenuNode;
using platform::MenuNodeKind;
using platform::MenuNodePtr;

// Key under which each item widget holds its ItemRecord; record_of reads it back, and menu_node_of
// treats its absence as a widget not built here.
constexpr const char* k_item_key = "arvel-menu-item";

// What an item widget presents, kept on the widget and released with it.
struct ItemRecord {
  // Shared ownership keeps the node alive as long as the widget; sync_children compares this
  // pointer, not the node's contents, to decide whether a widget still presents the same node.
  MenuNodePtr node;
  std::shared_ptr<MenuWidgetContext> context;
  GtkLabel* label = nullptr;  // owned by the item
  GtkImage* image = nullptr;  // owned by the item; null when the item shows no icon
  // The last label and icon pushed to the widget; apply_state compares against them so that an
  // unchanged value costs no GTK call.
  std::string shown_label;
  platform::MenuIcon shown_icon;
  // The key currently added to the item in the context's accelerator group, kept so that it can be
  // removed before a different one is added.
  std::optional<AccelBinding> bound;
  // Set while the widget is brought to the model's state, so that the "activate" a check item
  // emits when its state is set is not taken for the user's.
  bool syncing = false;
};

// Null for any widget that build_item did not make.
ItemRecord* record_of(GtkWidget* item) {
  return static_cast<ItemRecord*>(g_object_get_data(G_OBJECT(item), k_item_key));
}

bool is_separator(const MenuNode& node) {
  return node.kind() == MenuNodeKind::Predefined &&
         node.action() == platform::PredefinedAction::Separator;
}

// Only icon and submenu nodes that carry an actual icon get an image widget; this fixes the item's
// layout, so a change in it forces a rebuild in sync_children.
bool shows_icon(const MenuNode& node) {
  return (node.kind() == MenuNodeKind::Icon || node.kind() == MenuNodeKind::Submenu) &&
         !std::holds_alternative<std::monostate>(node.icon());
}

// The children a menu presents: a submenu that contains one of its own ancestors is left out,
// so that a cycle in the model cannot recurse without end.
std::vector<MenuNodePtr> presented_children(const MenuNode& menu,
                                            const std::vector<const MenuNode*>& ancestors) {
  // ancestors holds the root and every submenu on the path down. For A containing B containing A,
  // filling B sees {A, B} and drops the inner A; a node listing itself as a child is dropped the
  // same way.
  std::vector<MenuNodePtr> out;
  for (const auto& child : menu.children()) {
    if (std::find(ancestors.begin(), ancestors.end(), child.get()) == ancestors.end()) {
      out.push_back(child);
    }
  }
  return out;
}

// Pixels scaled down to the menu's icon size, keeping their proportions.
GObjectPtr<GdkPixbuf> menu_pixbuf(const platform::RgbaImage& image) {
  auto pixbuf = pixbuf_from_image(image);
  if (!pixbuf) return pixbuf;
  // The lookup writes the theme's menu icon width into size and its height into unused; only the
  // width is used as the bound for both sides.
  int size = 16;
  int unused = 0;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, &unused);
  const int width = gdk_pixbuf_get_width(pixbuf.get());
  const int height = gdk_pixbuf_get_height(pixbuf.get());
  // Images already within the bound are returned as they are; smaller ones are never enlarged.
  if (width <= size && height <= size) return pixbuf;
  // The longer side is scaled to the bound: a 32x16 image with size 16 gets factor 0.5 and becomes
  // 16x8, and max(1, ...) keeps a thin side such as 1000x1 from rounding to zero.
  const double factor = static_cast<double>(size) / std::max(width, height);
  return GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_scale_simple(pixbuf.get(), std::max(1, static_cast<int>(width * factor)),
                              std::max(1, static_cast<int>(height * factor)), GDK_INTERP_BILINEAR));
}

void show_icon(GtkImage* image, const platform::MenuIcon& icon) {
  if (const auto* native = std::get_if<platform::NativeIcon>(&icon)) {
    gtk_image_set_from_icon_name(image, native_icon_name(*native), GTK_ICON_SIZE_MENU);
  } else if (const auto* pixels = std::get_if<platform::RgbaImage>(&icon)) {
    const auto pixbuf = menu_pixbuf(*pixels);
    if (pixbuf) {
      gtk_image_set_from_pixbuf(image, pixbuf.get());
    } else {
      // A pixel icon that yields no pixbuf leaves the image empty rather than showing the previous
      // icon.
      gtk_image_clear(image);
    }
  } else {
    gtk_image_clear(image);
  }
}

// Brings one item widget to its node's state.
void apply_state(GtkWidget* item, ItemRecord& record) {
  const MenuNode& node = *record.node;
  // Separators have no label, image or accelerator to update.
  if (is_separator(node)) return;
  std::string label = mnemonic_label(node.text());
  if (label != record.shown_label) {
    gtk_label_set_text_with_mnemonic(record.label, label.c_str());
    record.shown_label = std::move(label);
  }
  if (record.image && record.shown_icon != node.icon()) {
    show_icon(record.image, node.icon());
    record.shown_icon = node.icon();
  }
  // The item is greyed out when the model disables it or when inert_action reports its action as
  // inert.
  const bool sensitive = node.enabled() && !(node.action() && inert_action(*node.action()));
  if (static_cast<bool>(gtk_widget_get_sensitive(item)) != sensitive) {
    gtk_widget_set_sensitive(item, sensitive ? TRUE : FALSE);
  }
  if (GTK_IS_CHECK_MENU_ITEM(item)) {
    auto* check = GTK_CHECK_MENU_ITEM(item);
    if (static_cast<bool>(gtk_check_menu_item_get_active(check)) != node.checked()) {
      // Setting the active state makes a check item emit "activate"; the flag makes
      // on_item_activate ignore that emission.
      record.syncing = true;
      gtk_check_menu_item_set_active(check, node.checked() ? TRUE : FALSE);
      record.syncing = false;
    }
  }
  GtkAccelGroup* group = record.context->accel_group.get();
  // Predefined items take this desktop's key for their action, not the model's.
  std::optional<AccelBinding> wanted;
  // With no accelerator group nothing is bound. Submenu items never bind the model's accelerator
  // because they report no activation of their own.
  if (group && node.kind() == MenuNodeKind::Predefined && node.action()) {
    wanted = predefined_binding(*node.action());
  } else if (group && node.kind() != MenuNodeKind::Submenu && node.accelerator()) {
    wanted = accel_binding(*node.accelerator());
  }
  // The old key is removed before the new one is added, so each item has at most one binding in
  // the group; an unchanged binding causes no GTK call.
  if (wanted != record.bound) {
    if (record.bound) {
      gtk_widget_remove_accelerator(item, group, record.bound->key, record.bound->modifiers);
    }
    if (wanted) {
      gtk_widget_add_accelerator(item, "activate", group, wanted->key, wanted->modifiers,
                                 GTK_ACCEL_VISIBLE);
    }
    record.bound = wanted;
  }
}

void on_item_activate(GtkMenuItem* item, gpointer) {
  ItemRecord* record = record_of(GTK_WIDGET(item));
  // Emissions during a sync, and those from widgets without a record, are dropped.
  if (!record || record->syncing) return;
  // Copies: what the activation does may release the widget and its record.
  const MenuNodePtr node = record->node;
  const std::shared_ptr<MenuWidgetContext> context = record->context;
  // If the activator is already gone, the activation does nothing.
  if (auto activator = context->activator.lock()) activator->activate(node, context->window);
}

void fill(GtkMenuShell* shell, const MenuNode& menu,
          const std::shared_ptr<MenuWidgetContext>& context,
          std::vector<const MenuNode*>& ancestors);

GtkWidget* build_item(const MenuNodePtr& node, const std::shared_ptr<MenuWidgetContext>& context,
                      std::vector<const MenuNode*>& ancestors) {
  // Held here until the widget exists; from then on the widget's destroy notify owns and deletes
  // it.
  auto record = std::make_unique<ItemRecord>();
  record->node = node;
  record->context = context;
  GtkWidget* item = nullptr;
  if (is_separator(*node)) {
    item = gtk_separator_menu_item_new();
  } else {
    // Only Check nodes get a check item; every other non-separator kind, Submenu included, is a
    // plain menu item.
    item = node->kind() == MenuNodeKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    // The accelerator label shows the keys bound to the item's "activate".
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    // Linking the label to the item makes it display whatever accelerator apply_state later adds
    // to the item's "activate".
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    record->label = GTK_LABEL(label);
    if (shows_icon(*node)) {
      // The image sits left of the label with 6 pixels between them; only the label expands.
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      GtkWidget* image = gtk_image_new();
      record->image = GTK_IMAGE(image);
      gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(item), box);
    } else {
      gtk_container_add(GTK_CONTAINER(item), label);
    }
  }
  gtk_widget_show_all(item);
  if (node->kind() == MenuNodeKind::Submenu) {
    GtkWidget* submenu = gtk_menu_new();
    // The push and pop bracket the recursion, so ancestors always holds exactly the path to the
    // menu being filled.
    ancestors.push_back(node.get());
    fill(GTK_MENU_SHELL(submenu), *node, context, ancestors);
    ancestors.pop_back();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  }
  // From here the widget owns the record; the destroy notify deletes it when the widget is
  // finalised.
  ItemRecord* kept = record.release();
  g_object_set_data_full(G_OBJECT(item), k_item_key, kept,
                         [](gpointer p) { delete static_cast<ItemRecord*>(p); });
  // The state goes in before the item listens, so that setting it reports nothing.
  apply_state(item, *kept);
  // A submenu's item opens the submenu; it has nothing of its own to report.
  if (node->kind() != MenuNodeKind::Submenu && !is_separator(*node)) {
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), nullptr);
  }
  return item;
}

void fill(GtkMenuShell* shell, const MenuNode& menu,
          const std::shared_ptr<MenuWidgetContext>& context,
          std::vector<const MenuNode*>& ancestors) {
  // Items are appended in presented_children order, the same order sync_children later matches
  // index for index.
  for (const auto& child : presented_children(menu, ancestors)) {
    gtk_menu_shell_append(shell, build_item(child, context, ancestors));
  }
}

GtkWidget* build_shell(GtkWidget* shell, const MenuNode& menu,
                       const std::shared_ptr<MenuWidgetContext>& context) {
  // The root is seeded as an ancestor, so a child that points back at it is skipped.
  std::vector<const MenuNode*> ancestors{&menu};
  fill(GTK_MENU_SHELL(shell), menu, context, ancestors);
  return shell;
}

bool sync_children(GtkMenuShell* shell, const MenuNode& menu,
                   std::vector<const MenuNode*>& ancestors) {
  // The same skipping rule as fill, so a shell built from this node lines up with this list.
  const std::vector<MenuNodePtr> nodes = presented_children(menu, ancestors);
  const GOwned<GList, g_list_free> children(gtk_container_get_children(GTK_CONTAINER(shell)));
  std::size_t index = 0;
  for (GList* link = children.get(); link; link = link->next, ++index) {
    GtkWidget* item = GTK_WIDGET(link->data);
    ItemRecord* record = record_of(item);
    // Fails on a widget past the last node, a widget without a record or a different node at this
    // position. Items before the mismatch have already been updated when false is returned.
    if (index >= nodes.size() || !record || record->node != nodes[index]) return false;
    const MenuNode& node = *record->node;
    // An icon that appeared or vanished needs a different widget layout, which apply_state cannot
    // change.
    if (!is_separator(node) && shows_icon(node) != (record->image != nullptr)) return false;
    apply_state(item, *record);
    if (node.kind() == MenuNodeKind::Submenu) {
      GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
      if (!submenu) return false;
      ancestors.push_back(&node);
      const bool same = sync_children(GTK_MENU_SHELL(submenu), node, ancestors);
      ancestors.pop_back();
      if (!same) return false;
    }
  }
  // Also false when the model has more children than the shell has widgets.
  return index == nodes.size();
}

}  // namespace

std::string mnemonic_label(std::string_view text) {
  std::string out;
  // "Save && Quit" gives "Save & Quit", "a_b" gives "a__b", "C&lose" gives "C_lose", and a lone
  // trailing "&" is dropped because nothing follows it to mark.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";  // a literal underscore
    } else if (c != '&') {
      out += c;
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';  // "&&" is a literal ampersand
      ++i;
    } else if (i + 1 < text.size()) {
      // The character after the "&" is copied by the next iteration, after the GTK mark.
      out += '_';
    }
  }
  return out;
}

GtkWidget* build_menu_bar(const platform::MenuNode& menu,
                          const std::shared_ptr<MenuWidgetContext>& context) {
  assert_main_thread("build_menu_bar");
  return build_shell(gtk_menu_bar_new(), menu, context);
}

GtkWidget* build_menu(const platform::MenuNode& menu,
                      const std::shared_ptr<MenuWidgetContext>& context) {
  assert_main_thread("build_menu");
  return build_shell(gtk_menu_new(), menu, context);
}

void refill_menu_shell(GtkMenuShell* shell, const platform::MenuNode& menu,
                       const std::shared_ptr<MenuWidgetContext>& context) {
  assert_main_thread("refill_menu_shell");
  // Each destroy removes a widget from the shell, so the loop walks this separate list rather than
  // the shell itself.
  const GOwned<GList, g_list_free> children(gtk_container_get_children(GTK_CONTAINER(shell)));
  for (GList* link = children.get(); link; link = link->next) {
    gtk_widget_destroy(GTK_WIDGET(link->data));
  }
  // The shell widget and its own signals survive; only its items are new and all of them share the
  // given context.
  build_shell(GTK_WIDGET(shell), menu, context);
}

bool sync_menu_shell(GtkMenuShell* shell, const platform::MenuNode& menu) {
  assert_main_thread("sync_menu_shell");
  std::vector<const MenuNode*> ancestors{&menu};
  return sync_children(shell, menu, ancestors);
}

platform::MenuNode* menu_node_of(GtkWidget* item) {
  // A null widget yields null instead of reaching g_object_get_data.
  const ItemRecord* record = item ? record_of(item) : nullptr;
  return record ? record->node.get() : nullptr;
}

}  // namespace arvel::runtime::gtk
