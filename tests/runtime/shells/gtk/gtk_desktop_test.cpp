// Windows of the GTK shell on a desktop with a real window manager (tests/support/desktop-session
// gives each case its own X server, openbox and session bus): what the window manager shows.
#include <gtk/gtk.h>

#include <algorithm>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "shell_fixture.h"
#include "tests/support/x11_windows.h"

namespace arvel::runtime::gtk::testing {
namespace {

using platform::WindowFlag;

class GtkDesktopTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(arvel::testing::window_manager_running())
        << "these cases need a window manager: run them through tests/support/desktop-session";
  }

  std::shared_ptr<platform::NativeWindow> shown_window(const char* title) {
    platform::WindowAttributes attributes;
    attributes.title = title;
    attributes.inner_size = Size{LogicalSize{640, 480}};
    auto created = shell->window_system().create_window(attributes);
    EXPECT_TRUE(created.has_value());
    auto window = *created;
    EXPECT_TRUE(window->set_flag(WindowFlag::Visible, true).has_value());
    EXPECT_TRUE(pump_until([&] { return arvel::testing::wait_for_window(title, 0ms).has_value(); },
                           10s));
    return window;
  }

  bool state_has(unsigned long xid, const std::string& atom) {
    return pump_until(
        [&] {
          const auto state = arvel::testing::net_wm_state(xid);
          return std::ranges::find(state, atom) != state.end();
        },
        10s);
  }
};

TEST_F(GtkDesktopTest, MaximiseFullScreenAndMinimiseReachTheWindowManager) {
  auto window = shown_window("desktop states");
  const auto xid = static_cast<unsigned long>(window->raw_handle());

  ASSERT_TRUE(window->set_flag(WindowFlag::Maximized, true).has_value());
  EXPECT_TRUE(state_has(xid, "_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_TRUE(state_has(xid, "_NET_WM_STATE_MAXIMIZED_HORZ"));
  EXPECT_TRUE(pump_until([&] { return window->flag(WindowFlag::Maximized); }, 10s));

  ASSERT_TRUE(window->set_flag(WindowFlag::Fullscreen, true).has_value());
  EXPECT_TRUE(state_has(xid, "_NET_WM_STATE_FULLSCREEN"));
  ASSERT_TRUE(window->set_flag(WindowFlag::Fullscreen, false).has_value());

  ASSERT_TRUE(window->set_flag(WindowFlag::Minimized, true).has_value());
  EXPECT_TRUE(pump_until([&] { return arvel::testing::is_iconic(xid); }, 10s));
  EXPECT_TRUE(pump_until([&] { return window->flag(WindowFlag::Minimized); }, 10s));
}

TEST_F(GtkDesktopTest, HideMinimisesEveryWindowAndShowRestoresExactlyThose) {
  auto first = shown_window("hidden first");
  auto second = shown_window("hidden second");
  auto user_minimised = shown_window("minimised by the user");
  const auto xid = [](const auto& window) {
    return static_cast<unsigned long>(window->raw_handle());
  };
  ASSERT_TRUE(user_minimised->set_flag(WindowFlag::Minimized, true).has_value());
  ASSERT_TRUE(pump_until([&] { return arvel::testing::is_iconic(xid(user_minimised)); }, 10s));

  shell->chrome().hide_application();
  // On the taskbar still (iconic, not withdrawn), where the user finds them.
  for (const auto& window : {first, second}) {
    EXPECT_TRUE(pump_until([&] { return arvel::testing::is_iconic(xid(window)); }, 10s));
    EXPECT_TRUE(window->flag(WindowFlag::Visible));
  }

  shell->chrome().show_application();
  for (const auto& window : {first, second}) {
    EXPECT_TRUE(pump_until([&] { return !arvel::testing::is_iconic(xid(window)); }, 10s));
  }
  pump_for(300ms);
  EXPECT_TRUE(arvel::testing::is_iconic(xid(user_minimised))) << "Hide did not minimise it";
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
