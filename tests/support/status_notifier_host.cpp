/*
 * Runs a tray host on its own session-bus connection, which a GLib main loop serves on a dedicated
 * thread. The watcher object, the name request and the catch-all signal subscription are set up on
 * that thread, so their callbacks run there. The callbacks record registered items, the names of
 * received signals and name ownership under one mutex, and notify a condition variable that the
 * test's thread waits on. Queries to items are synchronous calls made from the calling thread; a
 * failed call fails the test and yields an empty result. The constructor must run first and
 * start_watcher before items can register; the destructor tears down on the host thread before
 * stopping it.
 */
#include "tests/support/status_notifier_host.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace arvel::testing {
namespace {

constexpr const char* k_watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* k_item_interface = "org.kde.StatusNotifierItem";
constexpr const char* k_menu_interface = "com.canonical.dbusmenu";
// Limit for each synchronous call; a peer that has not answered within five seconds makes the call
// fail.
constexpr int k_call_timeout_ms = 5000;

// Introspection data for the watcher object; registration uses interfaces[0], so this interface
// must stay the first one.
constexpr const char* k_watcher_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// Owns one reference to a GVariant.
struct VariantRef {
  GVariant* value = nullptr;
  // Takes over a reference the caller already holds, such as the new one g_variant_get_child_value
  // returns.
  explicit VariantRef(GVariant* v = nullptr) : value(v) {}
  VariantRef(const VariantRef&) = delete;
  VariantRef& operator=(const VariantRef&) = delete;
  ~VariantRef() {
    if (value) g_variant_unref(value);
  }
};

// Converts one dbusmenu layout tuple (id, properties, children) into a MenuEntry, recursing depth
// first and keeping the children's order. Unknown property keys are ignored, and absent ones keep
// MenuEntry's defaults, with the type set to "standard" first.
StatusNotifierHost::MenuEntry parse_entry(GVariant* layout) {
  StatusNotifierHost::MenuEntry entry;
  gint32 id = 0;
  GVariant* properties = nullptr;
  GVariant* children = nullptr;
  // The "@" formats hand back new references to the property dictionary and the child array; both
  // are released at the end.
  g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
  entry.id = id;
  entry.type = "standard";
  GVariantIter iter;
  g_variant_iter_init(&iter, properties);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // "{&sv}" borrows the key but gives a new reference to the value, which is why each pass ends
  // with an unref.
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
    const std::string k = key;
    if (k == "type") entry.type = g_variant_get_string(value, nullptr);
    if (k == "label") entry.label = g_variant_get_string(value, nullptr);
    if (k == "enabled") entry.enabled = g_variant_get_boolean(value);
    if (k == "visible") entry.visible = g_variant_get_boolean(value);
    if (k == "toggle-type") entry.toggle_type = g_variant_get_string(value, nullptr);
    if (k == "toggle-state") entry.toggle_state = g_variant_get_int32(value);
    if (k == "icon-name") entry.icon_name = g_variant_get_string(value, nullptr);
    // Only the byte count of the icon data is kept; a 300-byte image gives 300.
    if (k == "icon-data") entry.icon_data_size = g_variant_n_children(value);
    if (k == "children-display") entry.children_display = g_variant_get_string(value, nullptr);
    // An array of combinations, each an array of key names: [["Control","q"]] yields one
    // combination of two names.
    if (k == "shortcut") {
      for (gsize i = 0; i < g_variant_n_children(value); ++i) {
        VariantRef keys(g_variant_get_child_value(value, i));
        std::vector<std::string> combination;
        for (gsize j = 0; j < g_variant_n_children(keys.value); ++j) {
          VariantRef name(g_variant_get_child_value(keys.value, j));
          combination.emplace_back(g_variant_get_string(name.value, nullptr));
        }
        entry.shortcut.push_back(std::move(combination));
      }
    }
    g_variant_unref(value);
  }
  // Each child is a variant that boxes another (ia{sv}av) tuple, so it is unwrapped before
  // recursing.
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    VariantRef boxed(g_variant_get_child_value(children, i));
    VariantRef child(g_variant_get_variant(boxed.value));
    entry.children.push_back(parse_entry(child.value));
  }
  g_variant_unref(properties);
  g_variant_unref(children);
  return entry;
}

}  // namespace

// Pre-order search below this entry; the entry's own label is not compared. With children A
// (holding "Quit") and B labelled "Quit", find("Quit") returns A's child, because A's subtree is
// searched before B.
const StatusNotifierHost::MenuEntry* StatusNotifierHost::MenuEntry::find(
    const std::string& wanted) const {
  for (const auto& child : children) {
    if (child.label == wanted) return &child;
    if (const auto* found = child.find(wanted)) return found;
  }
  return nullptr;
}

// Held behind a unique_ptr so the address handed to every GDBus callback stays fixed. IDs of zero
// mean that step never happened.
struct StatusNotifierHost::State {
  GDBusConnection* bus = nullptr;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  GDBusNodeInfo* watcher_info = nullptr;
  guint watcher_object = 0;
  guint owner = 0;
  guint subscription = 0;

  // The mutex guards items, signals and owns_name; it is mutable so the const items() can lock it.
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<Item> items;
  std::vector<std::string> signals;
  bool owns_name = false;

  // Runs `work` on the host's thread and waits for it.
  void run_on_host(std::function<void()> work) {
    // The promise lives on the caller's stack, which is valid because the caller blocks on its
    // future until the work has run.
    std::promise<void> done;
    auto future = done.get_future();
    struct Call {
      std::function<void()> work;
      std::promise<void>* done;
    };
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* call = static_cast<Call*>(data);
          call->work();
          call->done->set_value();
          return G_SOURCE_REMOVE;
        },
        new Call{std::move(work), &done}, [](gpointer data) { delete static_cast<Call*>(data); });
    future.wait();
  }

  static void method_call(GDBusConnection* connection, const gchar* sender, const gchar*,
                          const gchar*, const gchar* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer data) {
    auto* state = static_cast<State*>(data);
    // Only item registration records anything; any other watcher method, such as
    // RegisterStatusNotifierHost, just gets an empty reply.
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
      const gchar* service = nullptr;
      g_variant_get(parameters, "(&s)", &service);
      // A path stands for an item of the sender; a name for one at the protocol's path.
      Item item = service[0] == '/' ? Item{sender, service} : Item{service, "/StatusNotifierItem"};
      {
        std::lock_guard lock(state->mutex);
        state->items.push_back(item);
      }
      // Notified after the lock is released, so woken waiters can take it at once.
      state->changed.notify_all();
      const std::string announced = item.service + item.path;
      // A null destination broadcasts the announcement, for example ":1.42/tray/item".
      g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher", k_watcher,
                                    "StatusNotifierItemRegistered",
                                    g_variant_new("(s)", announced.c_str()), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* name, GError**, gpointer data) {
    auto* state = static_cast<State*>(data);
    // A host is always reported as present, so items that wait for one go ahead.
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    // Any other property name, in practice RegisteredStatusNotifierItems, gets the service+path
    // strings in registration order.
    GVariantBuilder names;
    g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
    std::lock_guard lock(state->mutex);
    for (const auto& item : state->items) {
      g_variant_builder_add(&names, "s", (item.service + item.path).c_str());
    }
    return g_variant_builder_end(&names);
  }

  // The subscription delivers every signal on the connection. Only item, menu and property-change
  // signals are kept, so the watcher's own announcements are dropped.
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                        const gchar* member, GVariant*, gpointer data) {
    auto* state = static_cast<State*>(data);
    const std::string_view i(interface);
    if (i != k_item_interface && i != k_menu_interface && i != "org.freedesktop.DBus.Properties") {
      return;
    }
    {
      std::lock_guard lock(state->mutex);
      state->signals.emplace_back(member);
    }
    state->changed.notify_all();
  }

  // Runs on the host thread once the bus grants the watcher name; start_watcher waits for this
  // flag.
  static void name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* state = static_cast<State*>(data);
    {
      std::lock_guard lock(state->mutex);
      state->owns_name = true;
    }
    state->changed.notify_all();
  }

  // Blocks the calling thread, not the host thread; GDBus consumes a floating `parameters`. The
  // caller owns the returned reply, which is null after a failure that has already been reported.
  GVariant* call(const Item& item, const char* interface, const char* method, GVariant* parameters,
                 const char* reply_type) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, item.service.c_str(), item.path.c_str(), interface, method,
                                    parameters, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, k_call_timeout_ms, nullptr, &error);
    if (error) {
      ADD_FAILURE() << method << " on " << item.service << item.path << ": " << error->message;
      g_error_free(error);
    }
    return reply;
  }

  // Properties.Get on the item interface, unwrapped from its (v) box; returns a new reference or
  // null.
  GVariant* property(const Item& item, const char* name) {
    VariantRef reply(call(item, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", k_item_interface, name), "(v)"));
    if (!reply.value) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply.value, "(v)", &value);
    return value;
  }
};

StatusNotifierHost::StatusNotifierHost() : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Without an address, the bus stays null and the error is reported below.
  if (address) {
    // A connection of its own: a distinct peer from the program's items, in this process too.
    s.bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  // With no bus, the host stays inert: the destructor and start_watcher both return early on a
  // null bus.
  if (!s.bus) {
    ADD_FAILURE() << "no session bus: " << (error ? error->message : "?");
    if (error) g_error_free(error);
    return;
  }
  s.context = g_main_context_new();
  s.loop = g_main_loop_new(s.context, FALSE);
  // Started before the first run_on_host so the queued work gets dispatched. Capturing by
  // reference is sound because the destructor joins before State is freed.
  s.thread = std::thread([&s] {
    g_main_context_push_thread_default(s.context);
    g_main_loop_run(s.loop);
    g_main_context_pop_thread_default(s.context);
  });
  s.watcher_info = g_dbus_node_info_new_for_xml(k_watcher_xml, nullptr);
  // Subscribing on the host thread makes GDBus deliver on_signal in the host's context rather than
  // the test's.
  s.run_on_host([&s] {
    s.subscription =
        g_dbus_connection_signal_subscribe(s.bus, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, State::on_signal, &s, nullptr);
  });
}

StatusNotifierHost::~StatusNotifierHost() {
  State& s = *m_state;
  if (!s.bus) return;
  // Subscription, name and object are removed on the thread that created them, before the loop
  // stops.
  s.run_on_host([&s] {
    if (s.subscription) g_dbus_connection_signal_unsubscribe(s.bus, s.subscription);
    if (s.owner) g_bus_unown_name(s.owner);
    if (s.watcher_object) g_dbus_connection_unregister_object(s.bus, s.watcher_object);
  });
  g_main_loop_quit(s.loop);
  // Joined before the loop and context are unreffed, so they are never freed while the thread
  // still runs them.
  s.thread.join();
  g_dbus_connection_close_sync(s.bus, nullptr, nullptr);
  g_object_unref(s.bus);
  g_main_loop_unref(s.loop);
  g_main_context_unref(s.context);
  g_dbus_node_info_unref(s.watcher_info);
}

bool StatusNotifierHost::start_watcher() {
  State& s = *m_state;
  if (!s.bus) return false;
  s.run_on_host([&s] {
    // Static because GDBus keeps the vtable pointer for as long as the object stays registered.
    static const GDBusInterfaceVTable vtable{State::method_call, State::get_property, nullptr, {}};
    s.watcher_object = g_dbus_connection_register_object(s.bus, "/StatusNotifierWatcher",
                                                         s.watcher_info->interfaces[0], &vtable, &s,
                                                         nullptr, nullptr);
    s.owner = g_bus_own_name_on_connection(s.bus, k_watcher, G_BUS_NAME_OWNER_FLAGS_NONE,
                                           State::name_acquired, nullptr, &s, nullptr);
  });
  // name_acquired may have fired already; wait_for checks the predicate before sleeping. If
  // another peer keeps the name, nothing sets it and the wait ends false after five seconds.
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, std::chrono::seconds(5), [&] { return s.owns_name; });
}

std::vector<StatusNotifierHost::Item> StatusNotifierHost::items() const {
  std::lock_guard lock(m_state->mutex);
  // Returns a copy taken under the lock, so callers never see the host thread's appends midway.
  return m_state->items;
}

bool StatusNotifierHost::wait_for_items(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_state->mutex);
  // Counts every registration, duplicates included; returns true at once when enough have already
  // arrived.
  return m_state->changed.wait_for(lock, timeout, [&] { return m_state->items.size() >= count; });
}

std::optional<std::string> StatusNotifierHost::string_property(const Item& item, const char* name) {
  VariantRef value(m_state->property(item, name));
  if (!value.value) return std::nullopt;
  // Object paths are accepted too, since the Menu property is one; any other type fails the test.
  if (!g_variant_is_of_type(value.value, G_VARIANT_TYPE_STRING) &&
      !g_variant_is_of_type(value.value, G_VARIANT_TYPE_OBJECT_PATH)) {
    ADD_FAILURE() << name << " is " << g_variant_get_type_string(value.value);
    return std::nullopt;
  }
  return std::string(g_variant_get_string(value.value, nullptr));
}

std::optional<bool> StatusNotifierHost::bool_property(const Item& item, const char* name) {
  VariantRef value(m_state->property(item, name));
  // Unlike string_property, a wrong type yields nothing without failing the test.
  if (!value.value || !g_variant_is_of_type(value.value, G_VARIANT_TYPE_BOOLEAN)) {
    return std::nullopt;
  }
  return g_variant_get_boolean(value.value) != FALSE;
}

std::optional<std::vector<StatusNotifierHost::Pixmap>> StatusNotifierHost::icon_pixmaps(
    const Item& item) {
  VariantRef value(m_state->property(item, "IconPixmap"));
  if (!value.value || !g_variant_is_of_type(value.value, G_VARIANT_TYPE("a(iiay)"))) {
    return std::nullopt;
  }
  std::vector<Pixmap> out;
  for (gsize i = 0; i < g_variant_n_children(value.value); ++i) {
    VariantRef entry(g_variant_get_child_value(value.value, i));
    Pixmap pixmap;
    GVariant* bytes = nullptr;
    // Width and height are read as they are, and the bytes are copied unchanged.
    g_variant_get(entry.value, "(ii@ay)", &pixmap.width, &pixmap.height, &bytes);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
    pixmap.argb.assign(data, data + size);
    g_variant_unref(bytes);
    out.push_back(std::move(pixmap));
  }
  return out;
}

std::optional<std::string> StatusNotifierHost::tooltip_title(const Item& item) {
  VariantRef value(m_state->property(item, "ToolTip"));
  if (!value.value || !g_variant_is_of_type(value.value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
    return std::nullopt;
  }
  // Members are icon name, pixmaps, title and description; only the title is returned.
  VariantRef title(g_variant_get_child_value(value.value, 2));
  return std::string(g_variant_get_string(title.value, nullptr));
}

bool StatusNotifierHost::call(const Item& item, const char* method, int x, int y) {
  VariantRef reply(
      m_state->call(item, k_item_interface, method, g_variant_new("(ii)", x, y), nullptr));
  // True whenever the item answered, whatever the reply holds.
  return reply.value != nullptr;
}

std::optional<StatusNotifierHost::MenuEntry> StatusNotifierHost::menu_layout(
    const Item& item, const std::string& menu_path) {
  const Item menu{item.service, menu_path};
  // Parent 0, depth -1 and no property names ask for the whole tree from the root with all
  // properties.
  VariantRef reply(m_state->call(menu, k_menu_interface, "GetLayout",
                                 g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
                                 "(u(ia{sv}av))"));
  if (!reply.value) return std::nullopt;
  // The reply is (revision, layout); the revision is dropped.
  VariantRef layout(g_variant_get_child_value(reply.value, 1));
  return parse_entry(layout.value);
}

bool StatusNotifierHost::click_menu_entry(const Item& item, const std::string& menu_path, int id) {
  const Item menu{item.service, menu_path};
  VariantRef reply(m_state->call(
      menu, k_menu_interface, "Event",
      g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), guint32{0}), nullptr));
  return reply.value != nullptr;
}

bool StatusNotifierHost::has_owner(const std::string& name) {
  const Item bus{"org.freedesktop.DBus", "/org/freedesktop/DBus"};
  VariantRef reply(m_state->call(bus, "org.freedesktop.DBus", "NameHasOwner",
                                 g_variant_new("(s)", name.c_str()), "(b)"));
  gboolean owned = FALSE;
  // A failed call counts as not owned, besides failing the test.
  if (reply.value) g_variant_get(reply.value, "(b)", &owned);
  return owned != FALSE;
}

std::vector<std::string> StatusNotifierHost::take_signals() {
  std::lock_guard lock(m_state->mutex);
  // Swaps the list out, leaving an empty one for signals that arrive later.
  return std::exchange(m_state->signals, {});
}

bool StatusNotifierHost::wait_for_signal(const std::string& name,
                                         std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_state->mutex);
  const bool seen = m_state->changed.wait_for(lock, timeout, [&] {
    return std::ranges::find(m_state->signals, name) != m_state->signals.end();
  });
  // Only on success are all recorded signals cleared, including others that came before `name`;
  // after a timeout they stay for take_signals.
  if (seen) m_state->signals.clear();
  return seen;
}

}  // namespace arvel::testing
