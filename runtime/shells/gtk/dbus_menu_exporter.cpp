/*
 * Mirrors a platform menu tree into a libdbusmenu server so that a status item's host can show it.
 * A tree of Entry records, rooted at m_root, pairs each exported model node with a
 * DbusmenuMenuitem and its activation connection. sync walks that tree depth first and reuses
 * every entry whose node pointer is still in place, so item ids stay stable across updates. Model
 * changes reported through the observer interface are merged into one high-priority idle source.
 * on_item_activated passes a clicked node back to the activator. Free helpers translate a node's
 * label, state, icon and shortcut into dbusmenu properties.
 */
#include "runtime/shells/gtk/dbus_menu_exporter.h"

#include <gdk/gdk.h>
#include <libdbusmenu-glib/menuitem.h>

#include <algorithm>
#include <exception>

#include "runtime/shells/gtk/accel_binding.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/native_icon_names.h"
#include "runtime/shells/gtk/pixbuf.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

using platform::MenuNode;
using platform::MenuNodeKind;
using platform::MenuNodePtr;

// A separator is a predefined node, not a kind of its own; apply_properties gives it only the
// separator type.
bool is_separator(const MenuNode& node) {
  return node.kind() == MenuNodeKind::Predefined &&
         node.action() == platform::PredefinedAction::Separator;
}

void set_string(DbusmenuMenuitem* item, const char* property, const std::string& value) {
  dbusmenu_menuitem_property_set(item, property, value.c_str());
}

// The PNG bytes of an image, empty when it does not convert.
std::vector<guchar> png_bytes(const platform::RgbaImage& image) {
  const auto pixbuf = pixbuf_from_image(image);
  if (!pixbuf) return {};
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr)) return {};
  // Copied out so that the buffer GLib allocated can be freed with g_free right away.
  std::vector<guchar> out(buffer, buffer + size);
  g_free(buffer);
  return out;
}

void apply_icon(DbusmenuMenuitem* item, const MenuNode& node) {
  // Only Icon and Submenu nodes carry an icon. Any other kind clears both icon properties, so an
  // icon from an earlier state of a reused item does not linger.
  const bool has_icon = node.kind() == MenuNodeKind::Icon || node.kind() == MenuNodeKind::Submenu;
  const auto* native = has_icon ? std::get_if<platform::NativeIcon>(&node.icon()) : nullptr;
  const auto* pixels = has_icon ? std::get_if<platform::RgbaImage>(&node.icon()) : nullptr;
  if (native) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_ICON_NAME,
                                   native_icon_name(*native));
  } else {
    dbusmenu_menuitem_property_remove(item, DBUSMENU_MENUITEM_PROP_ICON_NAME);
  }
  // An image that fails to encode clears the icon data instead of keeping an older one.
  const std::vector<guchar> png = pixels ? png_bytes(*pixels) : std::vector<guchar>{};
  if (!png.empty()) {
    dbusmenu_menuitem_property_set_byte_array(item, DBUSMENU_MENUITEM_PROP_ICON_DATA, png.data(),
                                              png.size());
  } else {
    dbusmenu_menuitem_property_remove(item, DBUSMENU_MENUITEM_PROP_ICON_DATA);
  }
}

// The shortcut as dbusmenu writes it: one key combination, modifier names then the key's name
// ([["Control", "Shift", "z"]]), bound as the shell's menu bars bind it.
void apply_shortcut(DbusmenuMenuitem* item, const MenuNode& node) {
  // Submenus get no shortcut even when their node has an accelerator. An accelerator that
  // accel_binding cannot bind also leaves none.
  const auto binding = node.kind() != MenuNodeKind::Submenu && node.accelerator()
                           ? accel_binding(*node.accelerator())
                           : std::nullopt;
  // gdk_keyval_name gives null for a keyval it has no name for; that case clears the property too.
  const char* key = binding ? gdk_keyval_name(binding->key) : nullptr;
  if (!key) {
    dbusmenu_menuitem_property_remove(item, DBUSMENU_MENUITEM_PROP_SHORTCUT);
    return;
  }
  GVariantBuilder combination;
  g_variant_builder_init(&combination, G_VARIANT_TYPE("as"));
  // The order is fixed as Control, Alt, Shift, Super, so a binding with Shift and Control gives
  // ["Control", "Shift", key] whatever order the accelerator was written in.
  const std::pair<GdkModifierType, const char*> modifiers[] = {
      {GDK_CONTROL_MASK, DBUSMENU_MENUITEM_SHORTCUT_CONTROL},
      {GDK_MOD1_MASK, DBUSMENU_MENUITEM_SHORTCUT_ALT},
      {GDK_SHIFT_MASK, DBUSMENU_MENUITEM_SHORTCUT_SHIFT},
      {GDK_SUPER_MASK, DBUSMENU_MENUITEM_SHORTCUT_SUPER},
  };
  for (const auto& [mask, name] : modifiers) {
    if (binding->modifiers & mask) g_variant_builder_add(&combination, "s", name);
  }
  g_variant_builder_add(&combination, "s", key);
  GVariantBuilder shortcut;
  g_variant_builder_init(&shortcut, G_VARIANT_TYPE("aas"));
  // The single combination becomes the one element of the outer array, which the format allows to
  // hold several combinations per item.
  g_variant_builder_add_value(&shortcut, g_variant_builder_end(&combination));
  dbusmenu_menuitem_property_set_variant(item, DBUSMENU_MENUITEM_PROP_SHORTCUT,
                                         g_variant_builder_end(&shortcut));
}

// Brings an item's properties to its node's state; dbusmenu signals only what changed.
void apply_properties(DbusmenuMenuitem* item, const MenuNode& node) {
  // Returns before label, enabled, toggle and icon are set, so a separator carries only its type.
  if (is_separator(node)) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    return;
  }
  set_string(item, DBUSMENU_MENUITEM_PROP_LABEL, mnemonic_label(node.text()));
  dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, node.enabled());
  // Always set true: visibility is not taken from the model here.
  dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
  if (node.kind() == MenuNodeKind::Check) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                   DBUSMENU_MENUITEM_TOGGLE_CHECK);
    dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       node.checked() ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                      : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  }
  if (node.kind() == MenuNodeKind::Submenu) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
  }
  apply_icon(item, node);
  apply_shortcut(item, node);
}

// The children a container exports: a submenu that contains one of its own ancestors is left
// out, so that a cycle in the model cannot recurse without end.
std::vector<MenuNodePtr> exported_children(const MenuNode& menu,
                                           const std::vector<const MenuNode*>& ancestors) {
  std::vector<MenuNodePtr> out;
  for (const auto& child : menu.children()) {
    // Compared by address. Example: root A holds submenu B, which holds A again; at B the
    // ancestors are [A], so the inner A is left out.
    if (std::ranges::find(ancestors, child.get()) == ancestors.end()) out.push_back(child);
  }
  return out;
}

}  // namespace

// The root item gets id 0, the id dbusmenu uses for its root. m_root has no node until set_menu,
// so a sync before then exports an empty menu.
DbusMenuExporter::DbusMenuExporter(std::string path, std::weak_ptr<MenuActivator> activator)
    : m_path(std::move(path)), m_activator(std::move(activator)) {
  assert_main_thread("DbusMenuExporter");
  m_server = GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(m_path.c_str()));
  m_root.item = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new_with_id(0));
  m_root.owner = this;
  dbusmenu_server_set_root(m_server.get(), m_root.item.get());
  platform::add_menu_observer(this);
}

// Unregisters first so that no further menu_changed can schedule an idle, then removes a pending
// idle, which would otherwise run on a destroyed exporter.
DbusMenuExporter::~DbusMenuExporter() {
  platform::remove_menu_observer(this);
  if (m_idle != 0) g_source_remove(m_idle);
}

void DbusMenuExporter::set_menu(MenuNodePtr menu) {
  assert_main_thread("DbusMenuExporter::set_menu");
  m_root.node = std::move(menu);
  // Syncs at once instead of waiting for the idle. An idle already pending stays and syncs again,
  // which changes only what moved since.
  sync();
}

// Any change in any observed menu schedules a sync. A nonzero m_idle means one is already pending,
// so many changes in one turn cost one sync.
void DbusMenuExporter::menu_changed(const MenuNode&) {
  // Whether the node is in this tree is found out by the sync, which changes nothing otherwise.
  if (m_idle == 0) m_idle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, on_idle, this, nullptr);
}

gboolean DbusMenuExporter::on_idle(gpointer self) {
  auto* exporter = static_cast<DbusMenuExporter*>(self);
  // Cleared before syncing, so a change made during the sync schedules a fresh idle instead of
  // being lost.
  exporter->m_idle = 0;
  exporter->sync();
  return G_SOURCE_REMOVE;
}

void DbusMenuExporter::sync() {
  // Starts empty. sync_children pushes each parent that has a model node before its recursion and
  // pops it after.
  std::vector<const MenuNode*> ancestors;
  sync_children(m_root, ancestors);
}

// Brings the exported children of `parent` to the model's: entries of nodes still there keep
// their dbusmenu ids (hosts hold them) and follow the model in place; entries of new nodes are
// added, those of removed nodes deleted, and the rest moved to their places.
void DbusMenuExporter::sync_children(Entry& parent, std::vector<const MenuNode*>& ancestors) {
  // Computed against the ancestors above `parent`, before parent itself is pushed.
  const std::vector<MenuNodePtr> wanted =
      parent.node ? exported_children(*parent.node, ancestors) : std::vector<MenuNodePtr>{};
  // Every reused entry is moved out of `previous` and leaves a null there, so the entries still
  // non-null at the end belong to nodes that left the model.
  std::vector<std::unique_ptr<Entry>> previous = std::move(parent.children);
  parent.children.clear();
  std::vector<bool> added;
  if (parent.node) ancestors.push_back(parent.node.get());
  for (const auto& node : wanted) {
    // Matched by pointer identity, so a node replaced by a new object gets a new item and id even
    // if its content is the same. A node listed twice takes the old entry at its first place and a
    // new one at the second.
    auto reused = std::ranges::find_if(previous, [&](const std::unique_ptr<Entry>& entry) {
      return entry && entry->node == node;
    });
    std::unique_ptr<Entry> entry;
    if (reused != previous.end()) {
      entry = std::move(*reused);
    } else {
      entry = std::make_unique<Entry>();
      entry->owner = this;
      entry->node = node;
      entry->item = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
      // The Entry lives on the heap behind unique_ptr, so the raw pointer given to the signal
      // stays valid while the entry moves between `previous` and `children`.
      entry->activated =
          SignalConnection(entry->item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                           G_CALLBACK(on_item_activated), entry.get());
    }
    // Parallel to parent.children: true where the item is not yet a child of the parent's item.
    added.push_back(reused == previous.end());
    apply_properties(entry->item.get(), *node);
    sync_children(*entry, ancestors);
    parent.children.push_back(std::move(entry));
  }
  if (parent.node) ancestors.pop_back();
  // Removed items are deleted first, so the positions below count only surviving and new children.
  // Their Entry objects go when `previous` is destroyed at the end of the function.
  for (const auto& gone : previous) {
    if (gone) dbusmenu_menuitem_child_delete(parent.item.get(), gone->item.get());
  }
  // Example: old [X, Y], model [Y, Z, X]. Y sits at 1 and is moved to 0, Z is added at 1, and X is
  // then already at 2, so it is left alone.
  for (std::size_t i = 0; i < parent.children.size(); ++i) {
    DbusmenuMenuitem* child = parent.children[i]->item.get();
    if (added[i]) {
      dbusmenu_menuitem_child_add_position(parent.item.get(), child, static_cast<guint>(i));
    } else if (dbusmenu_menuitem_get_position(child, parent.item.get()) != i) {
      dbusmenu_menuitem_child_reorder(parent.item.get(), child, static_cast<guint>(i));
    }
  }
}

void DbusMenuExporter::on_item_activated(DbusmenuMenuitem*, guint, gpointer data) {
  auto* entry = static_cast<Entry*>(data);
  // A copy: the activation may change the model, and with it this entry.
  const MenuNodePtr node = entry->node;
  const auto activator = entry->owner->m_activator.lock();
  // A released activator drops the click silently.
  if (!activator || !node) return;
  // Nothing thrown may unwind through the bus library's frames.
  try {
    activator->activate(node, {});
  } catch (const std::exception& error) {
    log::error(k_log_target, "status item menu activation failed: {}", error.what());
  } catch (...) {
    log::error(k_log_target, "status item menu activation failed");
  }
}

}  // namespace arvel::runtime::gtk
