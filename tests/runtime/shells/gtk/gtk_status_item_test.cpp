// Status items of the GTK shell on the session bus of a desktop of their own, seen by a tray host
// of the test's: the StatusNotifierItem properties and signals, the menu over dbusmenu and its
// activations, the host's clicks, and registration with a watcher that comes and goes.
#include <gmock/gmock.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>

#include "runtime/shells/gtk/gtk_status_item.h"
#include "shell_fixture.h"
#include "tests/support/status_notifier_host.h"
#include "utils/log.h"

namespace arvel::runtime::gtk::testing {
namespace {

using arvel::testing::StatusNotifierHost;
using platform::MenuNode;
using platform::MenuNodeKind;
using platform::StatusItemEvent;

// Keeps the warnings logged while it is installed.
class WarningRecorder final : public log::Sink {
 public:
  // Keeps only records whose level compares at or below Warn. The lock is needed because write and
  // warnings can run on different threads while the sink is installed.
  void write(const log::Record& record) override {
    std::lock_guard lock(m_mutex);
    if (record.level <= log::Level::Warn) m_warnings.push_back(record.message);
  }
  // Returns a copy taken under the lock, so a caller can index and count the result without
  // holding the mutex while writes go on.
  std::vector<std::string> warnings() {
    std::lock_guard lock(m_mutex);
    return m_warnings;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_warnings;
};

// Adds a tray host, recorders for item events, menu activations and logged warnings, and helpers
// that keep this thread running the shell's loop while it waits on the host.
class GtkStatusItemTest : public ShellFixture {
 protected:
  // When the base fixture skips, this returns before installing handlers or the sink. Every menu
  // activation on the chrome, whether from a window menu or a tray menu, is appended to activated.
  void SetUp() override {
    ShellFixture::SetUp();
    if (IsSkipped()) return;
    platform::MenuHandlers handlers;
    handlers.activated = [this](const std::string& id) { activated.push_back(id); };
    shell->chrome().set_menu_handlers(std::move(handlers));
    log::set_sink(recorder);
  }

  // Removes the recorder as the log sink, so logging after this case does not reach this fixture's
  // recorder.
  void TearDown() override { log::set_sink(nullptr); }

  // Runs a host call on a thread of its own while this thread runs the loop the item answers on.
  template <typename F>
  auto ask(F&& call) -> decltype(call()) {
    // std::launch::async puts the host's D-Bus call on its own thread. The item answers only when
    // this thread pumps the loop, so a direct call here would wait forever. If the future is not
    // ready within 10s the expectation fails, but get still waits for the call to return.
    auto answer = std::async(std::launch::async, std::forward<F>(call));
    EXPECT_TRUE(pump_until(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10s));
    return answer.get();
  }

  // Runs the loop until the host heard `name` from an item; forgets what it heard.
  bool heard(const std::string& name) {
    // take_signals drains what the host has received, so signals are gathered across polls in
    // heard_signals. The list is cleared afterwards, even of signals heard after name, so a later
    // call cannot match an old signal.
    const bool found = pump_until(
        [&] {
          for (auto& signal : host.take_signals()) heard_signals.push_back(std::move(signal));
          return std::ranges::find(heard_signals, name) != heard_signals.end();
        },
        10s);
    heard_signals.clear();
    return found;
  }

  // Every StatusItemEvent the item reports is appended to events. A failed creation is reported
  // and yields nullptr, so callers follow with ASSERT_TRUE(item).
  std::shared_ptr<platform::NativeStatusItem> create(platform::StatusItemAttributes attributes) {
    auto created = shell->chrome().create_status_item(
        std::move(attributes), [this](StatusItemEvent event) { events.push_back(event); });
    EXPECT_TRUE(created) << created.error();
    return created ? *created : nullptr;
  }

  // Waits until the host holds at least count items and returns the count-th, counting from one.
  // With too few items it returns an empty Item, so later property reads fail instead of indexing
  // past the end.
  StatusNotifierHost::Item registered(std::size_t count) {
    EXPECT_TRUE(pump_until([&] { return host.items().size() >= count; }, 10s));
    const auto items = host.items();
    return items.size() >= count ? items[count - 1] : StatusNotifierHost::Item{};
  }

  std::shared_ptr<WarningRecorder> recorder = std::make_shared<WarningRecorder>();
  StatusNotifierHost host;
  std::vector<std::string> heard_signals;
  std::vector<StatusItemEvent> events;
  std::vector<std::string> activated;
};

TEST_F(GtkStatusItemTest, TheHostSeesPropertiesMenuAndChangesAndItsClicksComeBack) {
  // The watcher runs before the item exists, so the item can register as soon as it is created.
  ASSERT_TRUE(host.start_watcher());
  platform::StatusItemAttributes attributes;
  attributes.id = "main tray";
  // Two pixels of 2x1: opaque red, then half-transparent blue.
  attributes.icon = platform::RgbaImage{{255, 0, 0, 255, 0, 0, 255, 128}, 2, 1};
  attributes.tooltip = "Mendrix is running";
  attributes.title = "Mendrix";
  auto menu = MenuNode::create(MenuNodeKind::Menu);
  auto quit = MenuNode::create(MenuNodeKind::Normal, "quit-now");
  quit->set_text("&Quit now");
  quit->set_accelerator(platform::Accelerator::parse("CmdOrCtrl+Q"));
  auto check = MenuNode::create(MenuNodeKind::Check, "sync");
  check->set_text("Sync");
  check->set_checked(true);
  auto disabled = MenuNode::create(MenuNodeKind::Normal, "later");
  disabled->set_text("Later");
  disabled->set_enabled(false);
  auto submenu = MenuNode::create(MenuNodeKind::Submenu, "more");
  submenu->set_text("More");
  auto home = MenuNode::create(MenuNodeKind::Icon, "home");
  home->set_text("Home");
  home->set_icon(platform::NativeIcon::Home);
  ASSERT_TRUE(submenu->append(home));
  for (const auto& node :
       {quit, check, disabled, MenuNode::predefined(platform::PredefinedAction::Separator, {}, {}),
        submenu}) {
    ASSERT_TRUE(menu->append(node));
  }
  attributes.menu = menu;
  auto item = create(attributes);
  ASSERT_TRUE(item);

  // The first item the host knows of, which here is the only one.
  const auto at = registered(1);
  auto* gtk_item = dynamic_cast<GtkStatusItem*>(item.get());
  ASSERT_NE(gtk_item, nullptr);
  EXPECT_EQ(at.service, gtk_item->bus_name());
  EXPECT_EQ(at.path, "/StatusNotifierItem");
  // The bus name is the StatusNotifierItem prefix followed by this process's id, and possibly more
  // after it.
  EXPECT_TRUE(at.service.starts_with("org.kde.StatusNotifierItem-" + std::to_string(::getpid())))
      << at.service;
  EXPECT_EQ(ask([&] { return host.string_property(at, "Id"); }), "main tray");
  EXPECT_EQ(ask([&] { return host.string_property(at, "Title"); }), "Mendrix");
  EXPECT_EQ(ask([&] { return host.string_property(at, "Status"); }), "Active");
  EXPECT_EQ(ask([&] { return host.tooltip_title(at); }), "Mendrix is running");
  // Reads true while the item has a menu to open on left click. Turning off menu_on_left_click
  // further down makes it false.
  EXPECT_EQ(ask([&] { return host.bool_property(at, "ItemIsMenu"); }), true);
  const auto pixmaps = ask([&] { return host.icon_pixmaps(at); });
  ASSERT_TRUE(pixmaps && pixmaps->size() == 1);
  EXPECT_EQ((*pixmaps)[0].width, 2);
  EXPECT_EQ((*pixmaps)[0].height, 1);
  // Each RGBA pixel becomes ARGB. Red {255,0,0,255} becomes {255,255,0,0}, and blue at alpha 128,
  // {0,0,255,128}, becomes {128,0,0,255}.
  EXPECT_EQ((*pixmaps)[0].argb, (std::vector<std::uint8_t>{255, 255, 0, 0, 128, 0, 0, 255}));

  // The menu as the host reads it.
  const auto menu_path = ask([&] { return host.string_property(at, "Menu"); });
  // A Menu path of "/" means the item exports no menu, as the item without a menu in the next case
  // shows.
  ASSERT_TRUE(menu_path && *menu_path != "/");
  auto layout = ask([&] { return host.menu_layout(at, *menu_path); });
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->children.size(), 5u);
  const auto shown_quit = layout->children[0];
  // The '&' mnemonic marker of the model becomes dbusmenu's '_', and CmdOrCtrl+Q is exported as
  // the key list Control, q.
  EXPECT_EQ(shown_quit.label, "_Quit now");
  EXPECT_EQ(shown_quit.shortcut, (std::vector<std::vector<std::string>>{{"Control", "q"}}));
  EXPECT_EQ(layout->children[1].toggle_type, "checkmark");
  EXPECT_EQ(layout->children[1].toggle_state, 1);
  EXPECT_FALSE(layout->children[2].enabled);
  // The predefined Separator node is exported with type "separator" and no label checked.
  EXPECT_EQ(layout->children[3].type, "separator");
  EXPECT_EQ(layout->children[4].children_display, "submenu");
  ASSERT_EQ(layout->children[4].children.size(), 1u);
  // NativeIcon::Home is exported as the themed icon name go-home.
  EXPECT_EQ(layout->children[4].children[0].icon_name, "go-home");

  // Choosing entries reaches the menu handlers as a window menu's activation does.
  EXPECT_TRUE(ask([&] { return host.click_menu_entry(at, *menu_path, shown_quit.id); }));
  EXPECT_TRUE(ask([&] { return host.click_menu_entry(at, *menu_path, layout->children[1].id); }));
  // Activations arrive through the loop, so it is pumped until both have reached the handler.
  EXPECT_TRUE(pump_until([&] { return activated.size() >= 2; }, 10s));
  EXPECT_EQ(activated, (std::vector<std::string>{"quit-now", "sync"}));
  // Clicking the check entry toggled the model's state from checked to unchecked.
  EXPECT_FALSE(check->checked());

  // Later changes of the model show in the exported menu.
  quit->set_text("Quit later");
  auto added = MenuNode::create(MenuNodeKind::Normal, "added");
  added->set_text("Added");
  ASSERT_TRUE(menu->append(added));
  // Editing one node's text and appending another both lead to a LayoutUpdated signal that the
  // host must hear before re-reading.
  EXPECT_TRUE(heard("LayoutUpdated"));
  layout = ask([&] { return host.menu_layout(at, *menu_path); });
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->children.size(), 6u);
  EXPECT_EQ(layout->children[0].label, "Quit later");
  // An entry keeps its dbusmenu id across layout updates.
  EXPECT_EQ(layout->children[0].id, shown_quit.id);
  // The toggle made by the earlier click now shows as state 0.
  EXPECT_EQ(layout->children[1].toggle_state, 0);
  EXPECT_EQ(layout->children[5].label, "Added");

  // Changes of the item are signalled and read anew.
  item->set_tooltip("Idle");
  EXPECT_TRUE(heard("NewToolTip"));
  EXPECT_EQ(ask([&] { return host.tooltip_title(at); }), "Idle");
  item->set_title("Mx");
  EXPECT_TRUE(heard("NewTitle"));
  // A 4x4 image of 64 bytes, all of value 9, replaces the 2x1 icon.
  item->set_icon(platform::RgbaImage{std::vector<std::uint8_t>(4 * 4 * 4, 9), 4, 4});
  EXPECT_TRUE(heard("NewIcon"));
  const auto bigger = ask([&] { return host.icon_pixmaps(at); });
  ASSERT_TRUE(bigger && bigger->size() == 1);
  EXPECT_EQ((*bigger)[0].width, 4);
  item->set_visible(false);
  // Hiding the item is exported as Status Passive rather than as its removal.
  EXPECT_TRUE(heard("NewStatus"));
  EXPECT_EQ(ask([&] { return host.string_property(at, "Status"); }), "Passive");
  item->set_menu_on_left_click(false);
  // This flag has no dedicated signal and is announced through PropertiesChanged.
  EXPECT_TRUE(heard("PropertiesChanged"));
  EXPECT_EQ(ask([&] { return host.bool_property(at, "ItemIsMenu"); }), false);

  // The host's clicks: each a Down then an Up of its button, where the host says.
  EXPECT_TRUE(ask([&] { return host.call(at, "Activate", 100, 5); }));
  EXPECT_TRUE(ask([&] { return host.call(at, "SecondaryActivate", 101, 6); }));
  EXPECT_TRUE(ask([&] { return host.call(at, "ContextMenu", 102, 7); }));
  ASSERT_EQ(events.size(), 6u);
  const StatusItemEvent::Button buttons[] = {StatusItemEvent::Button::Left,
                                             StatusItemEvent::Button::Middle,
                                             StatusItemEvent::Button::Right};
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& event = events[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(event.kind, StatusItemEvent::Kind::Click);
    EXPECT_EQ(event.id, "main tray");
    // For example, i = 3 maps to buttons[1], which is Middle, with state Up and x = 100 + 1 = 101.
    EXPECT_EQ(event.button, buttons[i / 2]);
    EXPECT_EQ(event.button_state,
              i % 2 == 0 ? StatusItemEvent::ButtonState::Down : StatusItemEvent::ButtonState::Up);
    EXPECT_EQ(event.position.x, 100.0 + static_cast<double>(i / 2));
    // The reported rect has the size of the current 4x4 icon.
    EXPECT_EQ(event.rect.size, (PhysicalSize<std::uint32_t>{4, 4}));
  }
}

TEST_F(GtkStatusItemTest, ItemsWithoutMenusAndASecondItemOfTheProcess) {
  // Both items are created while the watcher runs, so each registers as it is made.
  ASSERT_TRUE(host.start_watcher());
  platform::StatusItemAttributes first;
  first.id = "first";
  first.menu_on_left_click = true;
  auto one = create(first);
  const auto at_one = registered(1);
  platform::StatusItemAttributes second;
  second.id = "second";
  auto two = create(second);
  // The second item shares the process's connection: it is registered by its own path.
  const auto at_two = registered(2);
  EXPECT_NE(at_two, at_one);
  EXPECT_EQ(ask([&] { return host.string_property(at_one, "Id"); }), "first");
  EXPECT_EQ(ask([&] { return host.string_property(at_two, "Id"); }), "second");
  // No menu: none to open, whatever the left-click flag says.
  EXPECT_EQ(ask([&] { return host.string_property(at_one, "Menu"); }), "/");
  EXPECT_EQ(ask([&] { return host.bool_property(at_one, "ItemIsMenu"); }), false);
  const auto pixmaps = ask([&] { return host.icon_pixmaps(at_one); });
  ASSERT_TRUE(pixmaps);
  // Without an icon, IconPixmap is an empty list rather than an error.
  EXPECT_TRUE(pixmaps->empty());

  // A menu given later is exported.
  auto menu = MenuNode::create(MenuNodeKind::Menu);
  auto entry = MenuNode::create(MenuNodeKind::Normal, "late");
  entry->set_text("Late");
  ASSERT_TRUE(menu->append(entry));
  // Giving a menu to an item that had none changes its Menu property from "/" to an exported path.
  two->set_menu(menu);
  const auto path = ask([&] { return host.string_property(at_two, "Menu"); });
  ASSERT_TRUE(path && *path != "/");
  const auto layout = ask([&] { return host.menu_layout(at_two, *path); });
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->find("Late"));
}

TEST_F(GtkStatusItemTest, AWatcherThatAppearsLaterGetsTheItemRegistered) {
  platform::StatusItemAttributes attributes;
  attributes.id = "early";
  // Without a watcher the item is made all the same.
  auto item = create(attributes);
  ASSERT_TRUE(item);
  auto second = create(attributes);
  // Gives the items 200ms of loop time in which a registration could wrongly appear.
  pump_for(200ms);
  EXPECT_TRUE(host.items().empty());
  // One warning says so, however many items wait.
  ASSERT_EQ(recorder->warnings().size(), 1u);
  EXPECT_THAT(recorder->warnings()[0], ::testing::HasSubstr("no StatusNotifierWatcher"));
  // Once a watcher appears, each waiting item registers with it, the earlier one first.
  ASSERT_TRUE(host.start_watcher());
  const auto at = registered(1);
  EXPECT_EQ(ask([&] { return host.string_property(at, "Id"); }), "early");
  EXPECT_TRUE(pump_until([&] { return host.items().size() == 2; }, 10s));
}

TEST_F(GtkStatusItemTest, WithoutASessionBusItemsAreMadeAndKeepTheirStateWithOneWarning) {
  // The process's first connection to the session bus goes where this says.
  const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/arvel-test-bus", 1);
  platform::StatusItemAttributes attributes;
  attributes.id = "busless";
  auto item = create(attributes);
  auto other = create(attributes);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  ASSERT_TRUE(item && other);
  // An empty bus_name means this item has no connection. A non-empty name means the process
  // connected before the address was changed, so the test cannot hold.
  if (!dynamic_cast<GtkStatusItem&>(*item).bus_name().empty()) {
    GTEST_SKIP() << "an earlier case of this process connected to the bus: run this case alone";
  }
  auto menu = MenuNode::create(MenuNodeKind::Menu);
  item->set_menu(menu);
  item->set_tooltip("kept");
  item->set_visible(false);
  // Without a bus, setters still update the item's attributes.
  EXPECT_EQ(item->attributes().tooltip, "kept");
  EXPECT_EQ(item->attributes().menu, menu);
  EXPECT_FALSE(item->attributes().visible);
  // Two items failed to connect, yet only one warning was logged.
  ASSERT_EQ(recorder->warnings().size(), 1u);
  EXPECT_THAT(recorder->warnings()[0], ::testing::HasSubstr("no session bus"));
}

TEST_F(GtkStatusItemTest, ActivateBringsBackAHiddenApplication) {
  ASSERT_TRUE(host.start_watcher());
  platform::WindowAttributes window_attributes;
  window_attributes.title = "tray activation";
  // Dereferenced without a check, so this assumes window creation succeeded.
  auto window = *shell->window_system().create_window(window_attributes);
  ASSERT_TRUE(window->set_flag(platform::WindowFlag::Visible, true).has_value());
  // The window counts as shown only while it is both visible and not minimized.
  auto shown = [&] {
    return window->flag(platform::WindowFlag::Visible) &&
           !window->flag(platform::WindowFlag::Minimized);
  };
  ASSERT_TRUE(pump_until(shown, 10s));

  platform::StatusItemAttributes attributes;
  attributes.id = "bring back";
  auto item = create(attributes);
  const auto at = registered(1);
  // Hiding the whole application hides this window too, which the next wait confirms.
  shell->chrome().hide_application();
  ASSERT_TRUE(pump_until([&] { return !shown(); }, 10s));
  EXPECT_TRUE(ask([&] { return host.call(at, "Activate", 1, 1); }));
  EXPECT_TRUE(pump_until(shown, 10s));
  // The single Activate gave one Down and one Up event, as in the first case.
  EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
