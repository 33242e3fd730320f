#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {

// The application's badge, progress and attention as docks and task managers read them: the
// launcher-entry interface (`com.canonical.Unity.LauncherEntry`) on the session bus. Each change
// is sent as the `Update(s app_uri, a{sv} properties)` signal, and `Query()` answers the current
// properties. The bus is reached on the first change, so a program that never shows a badge
// never touches it. Main thread only.
class LauncherEntry final : public std::enable_shared_from_this<LauncherEntry> {
 public:
  struct Properties {
    std::int64_t count = 0;
    bool count_visible = false;
    double progress = 0.0;  // 0 to 1
    bool progress_visible = false;
    bool urgent = false;
    friend bool operator==(const Properties&, const Properties&) = default;
  };

  LauncherEntry();
  ~LauncherEntry();
  LauncherEntry(const LauncherEntry&) = delete;
  LauncherEntry& operator=(const LauncherEntry&) = delete;

  // The desktop file id ("io.arvel.mendrix") the entry names as "application://<id>.desktop".
  // Before it is set, the program's name stands in.
  void set_desktop_id(const std::string& id);
  [[nodiscard]] const std::string& app_uri() const { return m_app_uri; }
  [[nodiscard]] const std::string& object_path() const { return m_object_path; }

  // Badge and progress as the dock should show them; sent when they differ from the last sent.
  void set_badge(std::int64_t count, bool visible);
  void set_progress(double progress, bool visible);
  // Follows `window`'s urgency hint (a window asking for attention): the entry is urgent while
  // any window of the program asks.
  void watch_window(GtkWindow* window);

  [[nodiscard]] const Properties& properties() const { return m_properties; }

 private:
  void changed();
  bool export_on_bus();
  [[nodiscard]] GVariant* properties_variant() const;
  void update_urgency();

  static void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
  static void on_urgency_changed(GObject* window, GParamSpec* spec, gpointer weak_self);

  std::string m_app_uri;
  std::string m_object_path;
  Properties m_properties;
  std::optional<Properties> m_sent;
  GObjectPtr<GDBusConnection> m_bus;
  guint m_registration = 0;
  bool m_bus_failed = false;
};

}  // namespace arvel::runtime::gtk
