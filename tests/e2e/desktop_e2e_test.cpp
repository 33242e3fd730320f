// The real programs on a desktop with a window manager and a session bus of their own (each case
// runs through tests/support/desktop-session): the default menu's keys pressed on the X server in
// mendrix, the zoom hot keys in the bridge test application's web view, and the badge and
// progress its page sets, as a dock reads them from the launcher-entry interface on the bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/page_session.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

bool has_state(unsigned long window, const std::string& atom) {
  const auto state = net_wm_state(window);
  return std::ranges::find(state, atom) != state.end();
}

// Presses `keys` (xdotool's names) on the focused window, as the user would.
void press(unsigned long window, const std::string& keys) {
  const std::string command =
      "xdotool windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " + keys;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The keys the page's script saw, as [key, ctrlKey] pairs.
constexpr const char* k_record_keys = R"(
  window.keysSeen = [];
  window.addEventListener('keydown', (event) => window.keysSeen.push([event.key, event.ctrlKey]));
  document.body.tabIndex = 0;
  document.body.focus();
  return true;
)";

// Starts recording the keys `page` sees and finds its program's window by `title`; nothing when
// the page would not record or the window does not appear.
std::optional<X11Window> record_keys_of(PageSession& page, const std::string& title) {
  if (page.run(k_record_keys) != true) return std::nullopt;
  return wait_for_window(title, 10s);
}

bool page_saw(PageSession& page, const std::string& key) {
  return eventually([&] {
    const Json seen = page.run("return window.keysSeen;");
    return std::ranges::find(seen, Json::array({key, true})) != seen.end();
  });
}

class DesktopE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window_manager_running()) {
      GTEST_SKIP() << "no window manager: run through tests/support/desktop-session";
    }
  }
};

#ifdef ARVEL_MENDRIX

TEST_F(DesktopE2E, MendrixFullScreenIsF11AndControlFReachesThePage) {
  PageSession page(ARVEL_MENDRIX);
  ARVEL_REQUIRE_SESSION(page);
  const auto window = record_keys_of(page, "Mendrix");
  ASSERT_TRUE(window);

  press(window->id, "ctrl+f");
  EXPECT_TRUE(page_saw(page, "f")) << page.run("return window.keysSeen;");
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(has_state(window->id, "_NET_WM_STATE_FULLSCREEN")) << "Ctrl+F is the page's";

  press(window->id, "F11");
  EXPECT_TRUE(eventually([&] { return has_state(window->id, "_NET_WM_STATE_FULLSCREEN"); }));
  press(window->id, "F11");
  EXPECT_TRUE(eventually([&] { return !has_state(window->id, "_NET_WM_STATE_FULLSCREEN"); }));
}

TEST_F(DesktopE2E, MendrixHideMinimisesToTheTaskbarFromWhereTheWindowComesBack) {
  PageSession page(ARVEL_MENDRIX);
  ARVEL_REQUIRE_SESSION(page);
  const auto window = record_keys_of(page, "Mendrix");
  ASSERT_TRUE(window);

  // The page sees the key first; left unhandled, it is the Hide item's.
  press(window->id, "ctrl+h");
  EXPECT_TRUE(page_saw(page, "h")) << page.run("return window.keysSeen;");
  ASSERT_TRUE(eventually([&] { return is_iconic(window->id); })) << "Hide minimises the window";
  // Still on the taskbar (not withdrawn), and a taskbar click brings it back.
  EXPECT_FALSE(has_state(window->id, "_NET_WM_STATE_SKIP_TASKBAR"));
  ASSERT_TRUE(activate_window(window->id));
  EXPECT_TRUE(eventually([&] { return !is_iconic(window->id); }));
  EXPECT_EQ(page.run("return document.visibilityState !== undefined;"), true);
}

#endif  // ARVEL_MENDRIX

#ifdef ARVEL_BRIDGE_APP

TEST_F(DesktopE2E, ZoomHotKeysAnswerToControl) {
  PageSession page(ARVEL_BRIDGE_APP);
  ARVEL_REQUIRE_SESSION(page);
  const auto window = record_keys_of(page, "Bridge Test");
  ASSERT_TRUE(window);
  const double width = page.run("return window.innerWidth;").get<double>();
  auto width_is = [&](double expected) {
    return eventually([&] {
      return std::abs(page.run("return window.innerWidth;").get<double>() - expected) <= 1;
    });
  };

  // The command key with "=" zooms in, "-" out, "0" resets: the CSS viewport follows.
  press(window->id, "ctrl+equal");
  EXPECT_TRUE(width_is(width / 1.2)) << page.run("return window.innerWidth;");
  press(window->id, "ctrl+minus ctrl+minus");
  EXPECT_TRUE(width_is(width / 0.8)) << page.run("return window.innerWidth;");
  press(window->id, "ctrl+0");
  EXPECT_TRUE(width_is(width)) << page.run("return window.innerWidth;");
  // Super is not the command key here.
  press(window->id, "super+equal");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(width_is(width));
}

// Listens on the session bus for the launcher entry's updates.
class LauncherListener {
 public:
  LauncherListener() {
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!m_bus) return;
    m_subscription = g_dbus_connection_signal_subscribe(
        m_bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
  }
  ~LauncherListener() {
    if (m_bus) {
      g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
      g_object_unref(m_bus);
    }
  }
  LauncherListener(const LauncherListener&) = delete;
  LauncherListener& operator=(const LauncherListener&) = delete;

  [[nodiscard]] bool connected() const { return m_bus != nullptr; }

  // Waits for the next update; its app_uri and properties.
  std::optional<Json> next(std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (m_updates.empty() && std::chrono::steady_clock::now() < end) {
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(10ms);
    }
    if (m_updates.empty()) return std::nullopt;
    Json update = m_updates.front();
    m_updates.erase(m_updates.begin());
    return update;
  }

  // The entry's own answer to Query().
  std::optional<Json> query() {
    if (m_sender.empty()) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(
        m_bus, m_sender.c_str(), m_path.c_str(), "com.canonical.Unity.LauncherEntry", "Query",
        nullptr, G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return std::nullopt;
    GVariant* properties = g_variant_get_child_value(reply, 0);
    Json out = to_json(properties);
    g_variant_unref(properties);
    g_variant_unref(reply);
    return out;
  }

 private:
  static Json to_json(GVariant* properties) {
    Json out = Json::object();
    GVariantIter iter;
    g_variant_iter_init(&iter, properties);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) {
        out[key] = g_variant_get_int64(value);
      } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
        out[key] = static_cast<bool>(g_variant_get_boolean(value));
      } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
        out[key] = g_variant_get_double(value);
      } else {
        out[key] = std::string("type ") + g_variant_get_type_string(value);
      }
      g_variant_unref(value);
    }
    return out;
  }

  static void on_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                        const gchar*, GVariant* parameters, gpointer self) {
    auto* listener = static_cast<LauncherListener*>(self);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv})"))) return;
    listener->m_sender = sender;
    listener->m_path = path;
    const gchar* uri = nullptr;
    GVariant* properties = nullptr;
    g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
    listener->m_updates.push_back({{"app_uri", uri}, {"properties", to_json(properties)}});
    g_variant_unref(properties);
  }

  GDBusConnection* m_bus = nullptr;
  guint m_subscription = 0;
  std::vector<Json> m_updates;
  std::string m_sender;
  std::string m_path;
};

TEST_F(DesktopE2E, BadgeProgressAndAttentionReachTheLauncherEntry) {
  LauncherListener listener;
  ASSERT_TRUE(listener.connected()) << "no session bus";
  PageSession page(ARVEL_BRIDGE_APP);
  ARVEL_REQUIRE_SESSION(page);

  auto properties_after = [&](const std::string& command, const Json& value) -> Json {
    const Json answer = page.invoke("plugin:window|" + command, {{"value", value}});
    EXPECT_EQ(answer, Json::array({"ok", nullptr})) << command;
    const auto update = listener.next();
    if (!update) return Json();
    EXPECT_EQ((*update)["app_uri"], "application://dev.arvel.bridge-test.desktop");
    return (*update)["properties"];
  };
  auto shows = [](const Json& properties, const Json& expected) {
    if (!properties.is_object()) return false;
    for (const auto& [key, value] : expected.items()) {
      if (properties.value(key, Json()) != value) return false;
    }
    return true;
  };

  struct Step {
    const char* command;
    Json value;
    Json expected;
  };
  const std::vector<Step> steps = {
      {"set_badge_count", 12, {{"count", 12}, {"count-visible", true}}},
      {"set_progress_bar",
       {{"status", "normal"}, {"progress", 40}},
       {{"progress", 0.4}, {"progress-visible", true}, {"count", 12}}},
      // A label that is a number shows as the count; other text cannot show and clears it.
      {"set_badge_label", "7", {{"count", 7}, {"count-visible", true}}},
      {"set_badge_label", "new", {{"count-visible", false}}},
      {"set_badge_count", 3, {{"count", 3}, {"count-visible", true}}},
      {"set_badge_count", nullptr, {{"count-visible", false}}},
      {"set_progress_bar", {{"status", "none"}}, {{"progress-visible", false}}},
      {"request_user_attention", {{"type", "Critical"}}, {{"urgent", true}}},
      {"request_user_attention", nullptr, {{"urgent", false}}},
  };
  for (const auto& step : steps) {
    const Json properties = properties_after(step.command, step.value);
    EXPECT_TRUE(shows(properties, step.expected))
        << step.command << " " << step.value << ": " << properties;
  }
  // A dock that starts later asks for the current state.
  ASSERT_TRUE(page.invoke("plugin:window|set_badge_count", {{"value", 5}})[0] == "ok");
  ASSERT_TRUE(listener.next());
  const auto queried = listener.query();
  ASSERT_TRUE(queried);
  EXPECT_TRUE(shows(
      *queried,
      {{"count", 5}, {"count-visible", true}, {"progress-visible", false}, {"urgent", false}}))
      << *queried;
}

#endif  // ARVEL_BRIDGE_APP

}  // namespace
}  // namespace arvel::testing
