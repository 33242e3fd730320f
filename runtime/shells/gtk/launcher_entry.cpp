/*
 * Publishes the application's badge count, progress and urgency on the session bus through the
 * launcher-entry interface. The setters update `m_properties` and call `changed`, which compares
 * them with the last copy sent, exports the object when it is first needed and emits `Update` with
 * the app URI and the full property dictionary. Window urgency is followed by a notify handler on
 * each watched window that holds the entry weakly, so the entry must already be owned by a
 * `shared_ptr` when `watch_window` is called. A bus failure is remembered, and later changes are
 * then dropped without a retry.
 */
#include "runtime/shells/gtk/launcher_entry.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

// Used both to look up the introspection data and to name the interface of emitted signals.
constexpr const char* k_interface = "com.canonical.Unity.LauncherEntry";

constexpr const char* k_launcher_entry_introspection = R"(<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <method name="Query">
      <arg type="a{sv}" name="properties" direction="out"/>
    </method>
    <signal name="Update">
      <arg type="s" name="app_uri"/>
      <arg type="a{sv}" name="properties"/>
    </signal>
  </interface>
</node>)";

// Returns null when the XML does not parse; because the parse result is static, the parse is not
// retried on later calls.
GDBusInterfaceInfo* launcher_entry_interface_info() {
  // Parsed once and kept for the life of the process.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(k_launcher_entry_introspection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, k_interface) : nullptr;
}

// Whether a session bus can be reached without GIO starting one of its own (its autolaunch
// would leave a bus daemon behind a program that runs without a desktop session).
bool session_bus_known() {
  // A non-empty address counts as a reachable bus; an empty one counts as unset.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return true;
  }
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  // Otherwise a `bus` entry in the runtime directory counts. A filesystem error counts as absent.
  return runtime_dir && std::filesystem::exists(std::filesystem::path(runtime_dir) / "bus", error);
}

bool any_window_urgent() {
  // The list of toplevel windows is freed on return; the windows in it are not.
  const GOwned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
  for (GList* link = toplevels.get(); link; link = link->next) {
    if (gtk_window_get_urgency_hint(GTK_WINDOW(link->data))) return true;
  }
  return false;
}

}  // namespace

LauncherEntry::LauncherEntry() {
  // `g_get_prgname` returns null when no name was set, hence the fallback id.
  const char* program = g_get_prgname();
  set_desktop_id(program ? program : "arvel");
}

LauncherEntry::~LauncherEntry() {
  // Unregisters only when the object was exported; `m_bus` releases the connection itself.
  if (m_registration != 0 && m_bus) {
    g_dbus_connection_unregister_object(m_bus.get(), m_registration);
  }
}

void LauncherEntry::set_desktop_id(const std::string& id) {
  assert_main_thread("LauncherEntry::set_desktop_id");
  // Any export under the old path is withdrawn; the next change exports the object again under the
  // new path.
  if (m_registration != 0 && m_bus) {
    g_dbus_connection_unregister_object(m_bus.get(), m_registration);
    m_registration = 0;
  }
  m_app_uri = "application://" + id + ".desktop";
  // One path per application, as docks expect an entry to keep its path.
  m_object_path =
      "/com/canonical/unity/launcherentry/" + std::to_string(g_str_hash(m_app_uri.c_str()));
  // Forgetting what was sent makes the next change send the full state for the new URI.
  m_sent.reset();
}

void LauncherEntry::set_badge(std::int64_t count, bool visible) {
  assert_main_thread("LauncherEntry::set_badge");
  m_properties.count = count;
  m_properties.count_visible = visible;
  changed();
}

void LauncherEntry::set_progress(double progress, bool visible) {
  assert_main_thread("LauncherEntry::set_progress");
  // Stored as given; nothing here clamps the value to the 0 to 1 range.
  m_properties.progress = progress;
  m_properties.progress_visible = visible;
  changed();
}

// Each call adds one more handler. GLib deletes that handler's heap `weak_ptr` when the handler is
// disconnected or the window is finalised.
void LauncherEntry::watch_window(GtkWindow* window) {
  assert_main_thread("LauncherEntry::watch_window");
  // The handler holds the entry weakly: windows may outlive the shell's chrome.
  g_signal_connect_data(
      window, "notify::urgency-hint", G_CALLBACK(on_urgency_changed),
      new std::weak_ptr<LauncherEntry>(weak_from_this()),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<LauncherEntry>*>(data); },
      GConnectFlags(0));
}

void LauncherEntry::on_urgency_changed(GObject*, GParamSpec*, gpointer weak_self) {
  // A failed lock means the entry is gone, and the notification is ignored.
  if (auto self = static_cast<std::weak_ptr<LauncherEntry>*>(weak_self)->lock()) {
    self->update_urgency();
  }
}

void LauncherEntry::update_urgency() {
  // Urgency is true while any toplevel has its hint set, so one window clearing its hint leaves
  // the entry urgent while another still asks.
  const bool urgent = any_window_urgent();
  if (urgent == m_properties.urgent) return;
  m_properties.urgent = urgent;
  changed();
}

void LauncherEntry::changed() {
  // Nothing to say before anything was shown, and nothing new since the last update.
  if (m_sent ? *m_sent == m_properties : m_properties == Properties{}) return;
  // `m_sent` is updated only after the export succeeds.
  if (!export_on_bus()) return;
  m_sent = m_properties;
  GErrorPtr error;
  GError* raw = nullptr;
  // The tuple takes the floating dictionary from `properties_variant`. A null destination
  // broadcasts the signal.
  if (!g_dbus_connection_emit_signal(
          m_bus.get(), nullptr, m_object_path.c_str(), k_interface, "Update",
          g_variant_new("(s@a{sv})", m_app_uri.c_str(), properties_variant()), &raw)) {
    error.reset(raw);
    log::warn(k_log_target, "the launcher entry's update was not sent: {}", error->message);
  }
}

bool LauncherEntry::export_on_bus() {
  // Registration happens once and is then reused.
  if (m_registration != 0) return true;
  // A failure is final: every later change returns here.
  if (m_bus_failed) return false;
  GError* raw = nullptr;
  if (!m_bus) {
    // Checked first, so that `g_bus_get_sync` never starts a bus of its own.
    if (!session_bus_known()) {
      m_bus_failed = true;
      log::warn(k_log_target,
                "no session bus: the dock badge, progress and attention are not shown");
      return false;
    }
    m_bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!m_bus) {
      const GErrorPtr error(raw);
      m_bus_failed = true;
      log::warn(k_log_target,
                "no session bus ({}): the dock badge, progress and attention are not shown",
                error ? error->message : "unknown error");
      return false;
    }
  }
  // Static, because GDBus keeps this pointer while the object is registered. Only method calls are
  // handled; there are no property getters or setters.
  static const GDBusInterfaceVTable vtable = {on_method_call, nullptr, nullptr, {}};
  // `this` is passed as user data with no destroy notify, so the object must be unregistered
  // before the entry is freed, as the destructor does.
  m_registration = g_dbus_connection_register_object(
      m_bus.get(), m_object_path.c_str(), launcher_entry_interface_info(), &vtable, this, nullptr, &raw);
  if (m_registration == 0) {
    const GErrorPtr error(raw);
    m_bus_failed = true;
    log::warn(k_log_target, "the launcher entry {} could not be exported: {}", m_object_path,
              error ? error->message : "unknown error");
    return false;
  }
  return true;
}

GVariant* LauncherEntry::properties_variant() const {
  GVariantBuilder builder;
  // All five keys are sent every time, visibility flags included, so receivers always get the
  // complete state.
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "count",
                        g_variant_new_int64(static_cast<gint64>(m_properties.count)));
  g_variant_builder_add(&builder, "{sv}", "count-visible",
                        g_variant_new_boolean(m_properties.count_visible));
  g_variant_builder_add(&builder, "{sv}", "progress", g_variant_new_double(m_properties.progress));
  g_variant_builder_add(&builder, "{sv}", "progress-visible",
                        g_variant_new_boolean(m_properties.progress_visible));
  g_variant_builder_add(&builder, "{sv}", "urgent", g_variant_new_boolean(m_properties.urgent));
  // Returns a floating reference, which the caller's `g_variant_new` takes over.
  return g_variant_builder_end(&builder);
}

void LauncherEntry::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* method, GVariant*,
                                   GDBusMethodInvocation* invocation, gpointer self) {
  // Only `Query` is served; any other method gets UnknownMethod.
  if (g_strcmp0(method, "Query") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "no method %s", method);
    return;
  }
  const auto* entry = static_cast<LauncherEntry*>(self);
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(@a{sv})", entry->properties_variant()));
}

}  // namespace arvel::runtime::gtk
