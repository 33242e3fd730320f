/*
 * Publishes one tray item per object on the session bus under the StatusNotifierItem protocol and
 * turns the host's calls on it into tray click events. The constructor takes the shared session
 * connection, and export_on_bus registers the object at a path, owns a per-item bus name and
 * watches for the watcher. The name-acquired and watcher-appeared callbacks both lead to
 * register_with_watcher, which sends the registration only once every condition it needs holds.
 * Hosts read state through property(); each setter updates m_attributes and then emits a signal so
 * that hosts read it again. The path set and the warn-once flags are shared by all items of the
 * process, and items are created and changed on the main thread.
 */
#include "runtime/shells/gtk/gtk_status_item.h"

#include <unistd.h>

#include <atomic>
#include <exception>
#include <set>

#include "runtime/shells/gtk/dbus_menu_exporter.h"
#include "runtime/shells/gtk/gtk_app_chrome.h"
#include "runtime/shells/gtk/gtk_menu_presenter.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

// The protocol's names; the watcher's bus name also serves as the interface name in the
// registration call.
constexpr const char* k_item_interface = "org.kde.StatusNotifierItem";
constexpr const char* k_item_path = "/StatusNotifierItem";
constexpr const char* k_watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* k_watcher_path = "/StatusNotifierWatcher";

// Each property listed here is answered by property(), and each method by Callbacks::method_call;
// Scroll is accepted but reports nothing.
constexpr const char* k_introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
  // Parsed once, kept for the life of the process.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(k_introspection, nullptr);
  // The XML declares a single interface, so index 0 is the item's; a parse failure gives nullptr
  // here.
  return node ? node->interfaces[0] : nullptr;
}

// Paths of this process's live items: the first takes the protocol's path, later ones (on the
// same connection) a numbered path below it. Main thread only.
std::set<std::string>& live_paths() {
  static std::set<std::string> paths;
  return paths;
}

// Each of these is said once per process, not once per item.
std::atomic<bool> g_warned_no_bus{false};
std::atomic<bool> g_warned_no_watcher{false};

// Template rendering follows the menu bar's appearance on the product's home platform; status
// areas here draw icons as given.
void warn_no_template_icons() {
  static std::atomic<bool> warned{false};
  // exchange returns the previous value, so only the first caller sees false and logs.
  if (!warned.exchange(true)) {
    log::warn(k_log_target,
              "tray set_icon_as_template: status areas here have no template icons; the icon is "
              "shown as given");
  }
}

// The item's icon as the protocol carries it: ARGB32 in network byte order.
GVariant* pixmaps(const std::optional<platform::RgbaImage>& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  // A size mismatch leaves the list empty, so the host gets no pixmap: a 2x2 icon needs exactly 16
  // bytes, and 15 or 17 bytes send nothing.
  if (icon && icon->width > 0 && icon->height > 0 &&
      icon->rgba.size() == std::size_t{icon->width} * icon->height * 4) {
    std::vector<guchar> argb(icon->rgba.size());
    // Each pixel is rotated from R,G,B,A to A,R,G,B: bytes (10, 20, 30, 255) become (255, 10, 20,
    // 30).
    for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
      argb[i] = icon->rgba[i + 3];
      argb[i + 1] = icon->rgba[i];
      argb[i + 2] = icon->rgba[i + 1];
      argb[i + 3] = icon->rgba[i + 2];
    }
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guchar));
    g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(icon->width),
                          static_cast<gint32>(icon->height), bytes);
  }
  // The result is a floating reference that the caller's bus call or builder takes over.
  return g_variant_builder_end(&list);
}

}  // namespace

// The C entry points of the bus library; nothing thrown crosses them.
struct GtkStatusItem::Callbacks {
  static void method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<GtkStatusItem*>(data);
    gint32 x = 0;
    gint32 y = 0;
    try {
      // Scroll carries (is) rather than (ii), so its arguments are not read and x and y stay 0.
      if (g_strcmp0(method, "Scroll") != 0) g_variant_get(parameters, "(ii)", &x, &y);
      if (g_strcmp0(method, "Activate") == 0) {
        // This runs before the click is reported, so a hidden application is shown again before
        // any handler sees the event.
        if (self->m_on_activate) self->m_on_activate();
        self->report_click(platform::StatusItemEvent::Button::Left, x, y);
      } else if (g_strcmp0(method, "SecondaryActivate") == 0) {
        self->report_click(platform::StatusItemEvent::Button::Middle, x, y);
      } else if (g_strcmp0(method, "ContextMenu") == 0) {
        self->report_click(platform::StatusItemEvent::Button::Right, x, y);
      }
    } catch (const std::exception& error) {
      log::error(k_log_target, "status item {}: {} failed: {}", self->m_attributes.id, method,
                 error.what());
    } catch (...) {
      log::error(k_log_target, "status item {}: {} failed", self->m_attributes.id, method);
    }
    // The reply is sent on every path, including after an exception and for Scroll, so the host is
    // never left waiting for an answer.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GError** error, gpointer data) {
    // property() returns nullptr for a name it does not know, and that becomes the bus's
    // unknown-property error.
    GVariant* value = static_cast<GtkStatusItem*>(data)->property(name);
    if (!value) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    }
    return value;
  }

  // Registration by name needs both the name and the watcher, so whichever of the two callbacks
  // arrives second is the one that actually registers.
  static void name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkStatusItem*>(data);
    self->m_name_owned = true;
    self->register_with_watcher();
  }

  static void name_lost(GDBusConnection*, const gchar* name, gpointer data) {
    static_cast<GtkStatusItem*>(data)->m_name_owned = false;
    log::warn(k_log_target, "status item: the bus name {} is not ours", name);
  }

  static void watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkStatusItem*>(data);
    self->m_watcher_present = true;
    self->register_with_watcher();
  }

  // Clearing the flag makes the next appearance of a watcher register the item again.
  static void watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkStatusItem*>(data);
    self->m_watcher_present = false;
    if (!g_warned_no_watcher.exchange(true)) {
      log::warn(k_log_target,
                "no StatusNotifierWatcher on the session bus: tray icons are not shown until "
                "one appears");
    }
  }

  // The reply carries nothing of use; only a failure matters here.
  static void registered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) g_variant_unref(reply);
    if (!error) return;
    // A cancelled call belongs to an item that is gone: `data` may not be touched.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      log::warn(k_log_target, "status item {}: the watcher refused it: {}",
                static_cast<GtkStatusItem*>(data)->m_attributes.id, error->message);
    }
    g_error_free(error);
  }
};

// m_number starts at 1 and is never reused in the process; it appears in the bus name, in numbered
// object paths and in the menu path.
GtkStatusItem::GtkStatusItem(platform::StatusItemAttributes attributes,
                             platform::StatusItemEventHandler on_event,
                             std::weak_ptr<MenuActivator> menu_activator,
                             std::function<void()> on_activate)
    : m_attributes(std::move(attributes)),
      m_on_event(std::move(on_event)),
      m_menu_activator(std::move(menu_activator)),
      m_on_activate(std::move(on_activate)) {
  assert_main_thread("GtkStatusItem");
  static unsigned next_number = 0;
  m_number = ++next_number;
  if (m_attributes.icon_as_template) warn_no_template_icons();
  GError* error = nullptr;
  m_bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!m_bus) {
    if (!g_warned_no_bus.exchange(true)) {
      log::warn(k_log_target, "no session bus ({}): tray icons are not shown",
                error ? error->message : "unknown error");
    }
    if (error) g_error_free(error);
    // Without a bus the item keeps only its attributes: m_object_id stays 0, so emit and
    // emit_properties_changed drop every signal.
    return;
  }
  export_on_bus();
}

GtkStatusItem::~GtkStatusItem() {
  // Cancelling first makes any pending registration finish with G_IO_ERROR_CANCELLED, so
  // Callbacks::registered never touches this destroyed item.
  if (m_cancellable) g_cancellable_cancel(m_cancellable.get());
  if (m_watcher_id != 0) g_bus_unwatch_name(m_watcher_id);
  if (m_owner_id != 0) g_bus_unown_name(m_owner_id);
  if (m_object_id != 0) g_dbus_connection_unregister_object(m_bus.get(), m_object_id);
  // Freeing the path lets a later item take the protocol's own path again.
  if (!m_object_path.empty()) live_paths().erase(m_object_path);
  m_menu.reset();
}

void GtkStatusItem::export_on_bus() {
  m_cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  // The first live item gets "/StatusNotifierItem"; while it lives, an item numbered 3 gets
  // "/StatusNotifierItem/3".
  const std::string path = live_paths().contains(k_item_path)
                               ? std::string(k_item_path) + "/" + std::to_string(m_number)
                               : std::string(k_item_path);
  // The menu exporter is created before the object is registered; its properties signal is dropped
  // here because m_object_id is still 0.
  if (m_attributes.menu) set_menu(m_attributes.menu);
  // The table is static because the bus keeps the pointer for as long as the object stays
  // registered; with no setter, every property is read-only.
  static const GDBusInterfaceVTable vtable{
      Callbacks::method_call, Callbacks::get_property, nullptr, {}};
  GError* error = nullptr;
  m_object_id = g_dbus_connection_register_object(m_bus.get(), path.c_str(), interface_info(),
                                                  &vtable, this, nullptr, &error);
  if (m_object_id == 0) {
    log::warn(k_log_target, "status item {}: cannot export it on the session bus: {}",
              m_attributes.id, error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return;
  }
  // The path is recorded only after a successful registration, so the destructor erases only a
  // path that was actually inserted.
  m_object_path = path;
  live_paths().insert(m_object_path);
  // For process 4321 and item 2 the name is "org.kde.StatusNotifierItem-4321-2".
  m_bus_name =
      "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(m_number);
  m_owner_id =
      g_bus_own_name_on_connection(m_bus.get(), m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                   Callbacks::name_acquired, Callbacks::name_lost, this, nullptr);
  m_watcher_id = g_bus_watch_name_on_connection(
      m_bus.get(), k_watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE, Callbacks::watcher_appeared,
      Callbacks::watcher_vanished, this, nullptr);
}

void GtkStatusItem::register_with_watcher() {
  if (!m_watcher_present) return;
  // The protocol's path is registered by bus name; a numbered path by itself, the watcher
  // taking the sender for the service.
  const bool by_name = m_object_path == k_item_path;
  if (by_name && !m_name_owned) return;
  const std::string service = by_name ? m_bus_name : m_object_path;
  // Example: the first item registers "org.kde.StatusNotifierItem-4321-1", while the item at
  // "/StatusNotifierItem/3" registers that path and does not wait for its name.
  g_dbus_connection_call(m_bus.get(), k_watcher_name, k_watcher_path, k_watcher_name,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", service.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, m_cancellable.get(),
                         Callbacks::registered, this);
}

std::string GtkStatusItem::menu_path() const {
  // The menu path is always numbered, even for the item at the protocol's path, so it never
  // depends on which object path the item received.
  return "/StatusNotifierItem/" + std::to_string(m_number) + "/Menu";
}

GVariant* GtkStatusItem::property(const char* name) const {
  const std::string_view n(name);
  auto text = [](const std::optional<std::string>& value) {
    return g_variant_new_string(value ? value->c_str() : "");
  };
  // Each value is a new floating variant; the icon names are always empty, so icons reach hosts
  // only as pixels.
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(m_attributes.id.c_str());
  if (n == "Title") return text(m_attributes.title);
  if (n == "Status") return g_variant_new_string(m_attributes.visible ? "Active" : "Passive");
  if (n == "WindowId") return g_variant_new_int32(0);
  if (n == "IconName" || n == "OverlayIconName" || n == "AttentionIconName") {
    return g_variant_new_string("");
  }
  if (n == "IconPixmap") return pixmaps(m_attributes.icon);
  if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") return pixmaps(std::nullopt);
  if (n == "ToolTip") {
    // The tooltip tuple is icon name, pixmaps, title and description; the tooltip text fills the
    // title.
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps(std::nullopt),
                         m_attributes.tooltip ? m_attributes.tooltip->c_str() : "", "");
  }
  // Hosts open the menu on a left click instead of activating an item that is only a menu.
  if (n == "ItemIsMenu") {
    return g_variant_new_boolean(m_attributes.menu && m_attributes.menu_on_left_click);
  }
  if (n == "Menu") {
    // "/" stands for no menu: either none is set, or no exporter exists because there is no bus.
    return g_variant_new_object_path(m_attributes.menu && m_menu ? m_menu->path().c_str() : "/");
  }
  return nullptr;
}

void GtkStatusItem::emit(const char* signal, GVariant* parameters) {
  if (m_object_id == 0) {
    // Sinking and then unreffing frees a floating variant that nothing else will consume.
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  // A null destination broadcasts the signal; the call takes the floating parameters.
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, m_object_path.c_str(), k_item_interface,
                                signal, parameters, nullptr);
}

// The standard properties signal, for the properties the protocol has no signal of its own for.
void GtkStatusItem::emit_properties_changed(std::initializer_list<const char*> names) {
  if (m_object_id == 0) return;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  // Every name passed must be known to property(), since a null value cannot go into the
  // dictionary.
  for (const char* name : names) g_variant_builder_add(&changed, "{sv}", name, property(name));
  // The list of invalidated properties is empty because every changed value is sent in full.
  g_dbus_connection_emit_signal(
      m_bus.get(), nullptr, m_object_path.c_str(), "org.freedesktop.DBus.Properties",
      "PropertiesChanged",
      g_variant_new("(sa{sv}@as)", k_item_interface, &changed, g_variant_new_strv(nullptr, 0)),
      nullptr);
}

void GtkStatusItem::report_click(platform::StatusItemEvent::Button button, int x, int y) {
  if (!m_on_event) return;
  platform::StatusItemEvent event;
  event.kind = platform::StatusItemEvent::Kind::Click;
  event.id = m_attributes.id;
  event.position = PhysicalPosition<double>{static_cast<double>(x), static_cast<double>(y)};
  // The host gives only the pointer's position: the rectangle is the icon's size there.
  const auto& icon = m_attributes.icon;
  // Example: an Activate at (100, 20) with a 22x22 icon gives a rect at (100, 20) of size 22x22;
  // with no icon the size is 0x0.
  event.rect =
      PhysicalRect{PhysicalPosition<std::int32_t>{x, y},
                   PhysicalSize<std::uint32_t>{icon ? icon->width : 0u, icon ? icon->height : 0u}};
  event.button = button;
  event.button_state = platform::StatusItemEvent::ButtonState::Down;
  // Down and then Up are sent for the same event, since the host only reports clicks that are
  // already complete.
  m_on_event(event);
  event.button_state = platform::StatusItemEvent::ButtonState::Up;
  m_on_event(event);
}

const platform::StatusItemAttributes& GtkStatusItem::attributes() const { return m_attributes; }

void GtkStatusItem::set_icon(std::optional<platform::RgbaImage> icon) {
  assert_main_thread("GtkStatusItem::set_icon");
  m_attributes.icon = std::move(icon);
  emit("NewIcon", nullptr);
}

void GtkStatusItem::set_menu(platform::MenuNodePtr menu) {
  assert_main_thread("GtkStatusItem::set_menu");
  m_attributes.menu = std::move(menu);
  if (m_attributes.menu && !m_menu && m_bus) {
    m_menu = std::make_unique<DbusMenuExporter>(menu_path(), m_menu_activator);
  }
  if (m_menu) m_menu->set_menu(m_attributes.menu);
  emit_properties_changed({"Menu", "ItemIsMenu"});
}

void GtkStatusItem::set_tooltip(std::optional<std::string> tooltip) {
  assert_main_thread("GtkStatusItem::set_tooltip");
  m_attributes.tooltip = std::move(tooltip);
  emit("NewToolTip", nullptr);
}

void GtkStatusItem::set_title(std::optional<std::string> title) {
  assert_main_thread("GtkStatusItem::set_title");
  m_attributes.title = std::move(title);
  emit("NewTitle", nullptr);
}

void GtkStatusItem::set_visible(bool visible) {
  assert_main_thread("GtkStatusItem::set_visible");
  m_attributes.visible = visible;
  emit("NewStatus", g_variant_new("(s)", visible ? "Active" : "Passive"));
}

void GtkStatusItem::set_temp_dir_path(std::optional<std::string> path) {
  // Icons travel over the bus as pixels: no file is written, so the directory is only kept.
  m_attributes.temp_dir_path = std::move(path);
}

// Only the attribute changes; nothing is sent on the bus.
void GtkStatusItem::set_icon_as_template(bool as_template) {
  m_attributes.icon_as_template = as_template;
  if (as_template) warn_no_template_icons();
}

void GtkStatusItem::set_menu_on_left_click(bool on_left) {
  assert_main_thread("GtkStatusItem::set_menu_on_left_click");
  m_attributes.menu_on_left_click = on_left;
  // ItemIsMenu depends on this flag, so hosts must read it again.
  emit_properties_changed({"ItemIsMenu"});
}

std::expected<std::shared_ptr<platform::NativeStatusItem>, std::string>
GtkAppChrome::create_status_item(platform::StatusItemAttributes attributes,
                                 platform::StatusItemEventHandler on_event) {
  assert_main_thread("GtkAppChrome::create_status_item");
  // A primary click brings back what Hide put away first, so that a hidden application can be
  // reached from its tray. The presenter lives exactly as long as this chrome.
  std::weak_ptr<GtkMenuPresenter> alive = m_menus;
  // m_menus is passed as the item's menu activator as well.
  return std::make_shared<GtkStatusItem>(std::move(attributes), std::move(on_event), m_menus,
                                         [this, alive] {
                                           // Locking the presenter checks that the chrome still
                                           // exists before `this` is used.
                                           if (alive.lock()) show_application();
                                         });
}

}  // namespace arvel::runtime::gtk
