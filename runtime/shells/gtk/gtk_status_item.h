#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/platform/status_item.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/menu_widgets.h"

namespace arvel::runtime::gtk {

class DbusMenuExporter;

// A status item on the StatusNotifierItem protocol of the session bus. It owns the bus name
// "org.kde.StatusNotifierItem-<pid>-<n>" and exports the item at "/StatusNotifierItem" (later
// items of the process, which share its connection, at "/StatusNotifierItem/<n>", registered by
// path), its menu over dbusmenu, and registers with the status notifier watcher whenever one
// appears. The icon travels as pixels, the tooltip as the tooltip's title, the title as the
// item's title; hiding makes the item passive.
//
// A host's Activate, SecondaryActivate and ContextMenu are clicks of the left, middle and right
// button at the position the host gives: each is reported as a "Click" with button state Down,
// then one with Up, since the host reports a click only once it is complete. Scroll has no tray
// event and is not reported. With no session bus the item keeps its state and is shown nowhere.
class GtkStatusItem final : public platform::NativeStatusItem {
 public:
  // `on_activate` runs on a host's Activate before the click is reported.
  GtkStatusItem(platform::StatusItemAttributes attributes,
                platform::StatusItemEventHandler on_event,
                std::weak_ptr<MenuActivator> menu_activator, std::function<void()> on_activate);
  ~GtkStatusItem() override;
  GtkStatusItem(const GtkStatusItem&) = delete;
  GtkStatusItem& operator=(const GtkStatusItem&) = delete;

  [[nodiscard]] const platform::StatusItemAttributes& attributes() const override;
  void set_icon(std::optional<platform::RgbaImage> icon) override;
  void set_menu(platform::MenuNodePtr menu) override;
  void set_tooltip(std::optional<std::string> tooltip) override;
  void set_title(std::optional<std::string> title) override;
  void set_visible(bool visible) override;
  void set_temp_dir_path(std::optional<std::string> path) override;
  void set_icon_as_template(bool as_template) override;
  void set_menu_on_left_click(bool on_left) override;

  // The bus name it owns and the path of its object, for tests; empty without a session bus.
  [[nodiscard]] const std::string& bus_name() const { return m_bus_name; }
  [[nodiscard]] const std::string& object_path() const { return m_object_path; }

 private:
  struct Callbacks;

  void export_on_bus();
  void register_with_watcher();
  void emit(const char* signal, GVariant* parameters);
  void emit_properties_changed(std::initializer_list<const char*> names);
  void report_click(platform::StatusItemEvent::Button button, int x, int y);
  [[nodiscard]] GVariant* property(const char* name) const;
  [[nodiscard]] std::string menu_path() const;

  platform::StatusItemAttributes m_attributes;
  platform::StatusItemEventHandler m_on_event;
  std::weak_ptr<MenuActivator> m_menu_activator;
  std::function<void()> m_on_activate;
  unsigned m_number = 0;

  GObjectPtr<GDBusConnection> m_bus;
  GObjectPtr<GCancellable> m_cancellable;
  std::string m_bus_name;
  std::string m_object_path;
  guint m_object_id = 0;
  guint m_owner_id = 0;
  guint m_watcher_id = 0;
  bool m_name_owned = false;
  bool m_watcher_present = false;
  std::unique_ptr<DbusMenuExporter> m_menu;
};

}  // namespace arvel::runtime::gtk
