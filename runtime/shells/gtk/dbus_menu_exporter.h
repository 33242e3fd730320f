#pragma once

#include <glib.h>
#include <libdbusmenu-glib/server.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/menu.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/menu_widgets.h"
#include "runtime/shells/gtk/signal_connection.h"

namespace arvel::runtime::gtk {

// Exports a menu tree over the dbusmenu protocol (`com.canonical.dbusmenu`) at an object path of
// the session bus, as a status item's menu. Items carry their label (with "_" mnemonics), enabled
// and visible flags, check state, icon (PNG bytes or an icon name) and shortcut; a host's
// "clicked" event reaches `activator` as a menu activation without a window. Follows the model:
// changes show at the next idle turn, and entries keep their ids while their nodes stay. Main
// thread only.
class DbusMenuExporter final : public platform::MenuObserver {
 public:
  DbusMenuExporter(std::string path, std::weak_ptr<MenuActivator> activator);
  ~DbusMenuExporter() override;
  DbusMenuExporter(const DbusMenuExporter&) = delete;
  DbusMenuExporter& operator=(const DbusMenuExporter&) = delete;

  [[nodiscard]] const std::string& path() const { return m_path; }
  // The tree to export (null: an empty menu).
  void set_menu(platform::MenuNodePtr menu);

  void menu_changed(const platform::MenuNode& node) override;

 private:
  struct Entry {
    platform::MenuNodePtr node;
    GObjectPtr<DbusmenuMenuitem> item;
    SignalConnection activated;
    std::vector<std::unique_ptr<Entry>> children;
    DbusMenuExporter* owner = nullptr;
  };

  void sync();
  void sync_children(Entry& parent, std::vector<const platform::MenuNode*>& ancestors);
  static void on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer entry);
  static gboolean on_idle(gpointer self);

  std::string m_path;
  std::weak_ptr<MenuActivator> m_activator;
  GObjectPtr<DbusmenuServer> m_server;
  Entry m_root;
  guint m_idle = 0;
};

}  // namespace arvel::runtime::gtk
