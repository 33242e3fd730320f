// Windows of the GTK shell on a desktop with a real window manager (tests/support/desktop-session
// gives each case its own X server, openbox and session bus): what the window manager shows.
#include <gmock/gmock.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "shell_fixture.h"
#include "tests/support/x11_input.h"
#include "tests/support/x11_windows.h"
#include "utils/log.h"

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

  // A 400 x 300 window titled `title` holding a transparent blank page, shown and settled.
  std::pair<std::shared_ptr<platform::NativeWindow>, std::shared_ptr<platform::NativeWebview>>
  window_with_transparent_page(const char* title, platform::WindowAttributes attributes) {
    attributes.title = title;
    attributes.inner_size = Size{LogicalSize{400, 300}};
    auto window = *shell->window_system().create_window(attributes);
    if (!m_context) m_context = shell->web().create_web_context(std::nullopt, false);
    platform::WebviewAttributes page;
    page.url = "about:blank";
    page.transparent = true;
    auto webview = shell->web().create_webview(*window, *m_context, page, {}, false);
    if (!webview) return {window, nullptr};
    EXPECT_TRUE(
        pump_until([&] { return arvel::testing::wait_for_window(title, 0ms).has_value(); }));
    pump_for(500ms);
    return {window, *webview};
  }

  bool state_has(unsigned long xid, const std::string& atom) {
    return pump_until(
        [&] {
          const auto state = arvel::testing::net_wm_state(xid);
          return std::ranges::find(state, atom) != state.end();
        },
        10s);
  }

  std::shared_ptr<platform::NativeWebContext> m_context;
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
  // Minimised on the X server and as the shell has heard it, before Hide looks.
  ASSERT_TRUE(pump_until(
      [&] {
        return arvel::testing::is_iconic(xid(user_minimised)) &&
               user_minimised->flag(WindowFlag::Minimized);
      },
      10s));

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

// A grabbed cursor stays inside the window as a user moves it (relative motion, which pointer
// barriers stop), while a window of another program above it still gets its clicks; released,
// the pointer leaves again.
TEST_F(GtkDesktopTest, CursorGrabConfinesThePointerAndLeavesOtherProgramsTheirInput) {
  auto window = shown_window("grabbed");
  pump_for(300ms);  // placed by the window manager
  const auto xid = static_cast<unsigned long>(window->raw_handle());
  const auto placed = arvel::testing::window_rect(xid);
  ASSERT_TRUE(placed.has_value());
  const int left = placed->x;
  const int top = placed->y;
  const int right = placed->x + placed->width - 1;
  const int bottom = placed->y + placed->height - 1;
  auto inside = [&](arvel::testing::PointerPosition p) {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  };
  arvel::testing::move_pointer_to(left + 200, top + 200);
  ASSERT_TRUE(window->set_flag(WindowFlag::CursorGrab, true).has_value());
  EXPECT_TRUE(window->flag(WindowFlag::CursorGrab));
  pump_for(100ms);

  for (const auto [dx, dy] : {std::pair{3000, 0}, {0, -3000}, {-3000, 0}, {0, 3000}}) {
    arvel::testing::move_pointer_by(dx, dy);
    const auto at = arvel::testing::pointer_position();
    EXPECT_TRUE(inside(at)) << "moved by " << dx << "," << dy << " to " << at.x << "," << at.y
                            << "; the window is " << left << "," << top << " to " << right << ","
                            << bottom;
  }

  // Another client's window above ours receives the click made on it.
  arvel::testing::ForeignWindow other(left + 20, top + 20, 80, 60);
  pump_for(100ms);
  arvel::testing::move_pointer_to(left + 60, top + 50);
  arvel::testing::click();
  pump_for(100ms);
  EXPECT_EQ(other.presses(), 1) << "the click went to the window that holds the cursor";

  // The barriers follow the window when it moves.
  window->set_outer_position(Position{LogicalPosition{100, 100}});
  ASSERT_TRUE(pump_until(
      [&] {
        const auto moved = arvel::testing::window_rect(xid);
        return moved && moved->x != left;
      },
      10s));
  pump_for(200ms);
  const auto moved = arvel::testing::window_rect(xid);
  ASSERT_TRUE(moved.has_value());
  arvel::testing::move_pointer_to(moved->x + 100, moved->y + 100);
  arvel::testing::move_pointer_by(3000, 0);
  EXPECT_EQ(arvel::testing::pointer_position().x, moved->x + moved->width - 1);

  ASSERT_TRUE(window->set_flag(WindowFlag::CursorGrab, false).has_value());
  arvel::testing::move_pointer_by(300, 0);
  EXPECT_GT(arvel::testing::pointer_position().x, moved->x + moved->width)
      << "the pointer is still held";
}

// The cursor icon and visibility asked for are what the X server shows over the page.
TEST_F(GtkDesktopTest, CursorIconAndVisibilityShowOverThePage) {
  auto window = shown_window("cursor");
  auto context = shell->web().create_web_context(std::nullopt, false);
  platform::WebviewAttributes attributes;
  attributes.url = "about:blank";
  auto webview = shell->web().create_webview(*window, *context, attributes, {}, false);
  ASSERT_TRUE(webview.has_value());
  pump_for(500ms);
  const auto placed = arvel::testing::window_rect(static_cast<unsigned long>(window->raw_handle()));
  ASSERT_TRUE(placed.has_value());
  arvel::testing::move_pointer_to(placed->x + 300, placed->y + 200);
  pump_for(200ms);

  window->set_cursor_icon(platform::CursorIcon::Crosshair);
  EXPECT_TRUE(pump_until([] { return arvel::testing::current_cursor().name == "crosshair"; }, 5s))
      << "cursor shown: " << arvel::testing::current_cursor().name;
  ASSERT_TRUE(window->set_flag(WindowFlag::CursorVisible, false).has_value());
  EXPECT_TRUE(pump_until([] { return arvel::testing::current_cursor().blank; }, 5s));
  ASSERT_TRUE(window->set_flag(WindowFlag::CursorVisible, true).has_value());
  EXPECT_TRUE(pump_until([] { return arvel::testing::current_cursor().name == "crosshair"; }, 5s));
}

// Window effects reach the X server: a visual with an alpha channel, the material's translucent
// tint where the page is transparent, and the compositor's blur hint; taking them away takes
// both away.
TEST_F(GtkDesktopTest, WindowEffectsDrawATranslucentBlurredBackground) {
  platform::WindowAttributes attributes;
  attributes.effects = platform::WindowEffects{{platform::WindowEffect::Blur}, {}, {}, {}};
  auto [window, webview] = window_with_transparent_page("effects", attributes);
  ASSERT_TRUE(webview);
  const auto xid = static_cast<unsigned long>(window->raw_handle());
  auto alpha_at_centre = [&] {
    const auto pixel = arvel::testing::window_pixel(xid, 200, 150);
    return pixel ? static_cast<int>(*pixel >> 24) : -1;
  };
  const char* blur = "_KDE_NET_WM_BLUR_BEHIND_REGION";

  EXPECT_EQ(arvel::testing::window_depth(xid), 32);
  EXPECT_TRUE(arvel::testing::cardinal_property(xid, blur).has_value());
  EXPECT_TRUE(pump_until([&] { return std::abs(alpha_at_centre() - 153) <= 2; }, 5s))
      << "alpha " << alpha_at_centre();

  // A tint of the page's choosing.
  window->set_effects(platform::WindowEffects{
      {platform::WindowEffect::Acrylic}, {}, {}, platform::Rgba{10, 20, 30, 200}});
  EXPECT_TRUE(pump_until([&] { return std::abs(alpha_at_centre() - 200) <= 2; }, 5s))
      << "alpha " << alpha_at_centre();

  window->set_effects(std::nullopt);
  EXPECT_TRUE(pump_until([&] { return !arvel::testing::cardinal_property(xid, blur); }, 5s));
  EXPECT_TRUE(pump_until([&] { return alpha_at_centre() == 255; }, 5s))
      << "alpha " << alpha_at_centre();
}

// A transparent window shows what lies behind it where its page is transparent.
TEST_F(GtkDesktopTest, TransparentWindowHasAnAlphaChannelAndPaintsNothing) {
  platform::WindowAttributes attributes;
  attributes.transparent = true;
  auto [window, webview] = window_with_transparent_page("transparent", attributes);
  ASSERT_TRUE(webview);
  const auto xid = static_cast<unsigned long>(window->raw_handle());
  EXPECT_EQ(arvel::testing::window_depth(xid), 32);
  const auto pixel = arvel::testing::window_pixel(xid, 200, 150);
  ASSERT_TRUE(pixel.has_value());
  EXPECT_EQ(*pixel >> 24, 0u);
}

// The transparent and overlay title-bar styles give the window a title bar GTK draws: the window
// manager draws no frame above it, and with the overlay style the content reaches the top edge.
TEST_F(GtkDesktopTest, TitleBarStylesTradeTheWindowManagersFrameForOurOwn) {
  auto window = std::dynamic_pointer_cast<GtkNativeWindow>(shown_window("title bar"));
  // _NET_FRAME_EXTENTS: left, right, top, bottom of the frame the window manager draws. The X
  // window is made again when the style changes.
  auto frame_top = [&] {
    const auto extents = arvel::testing::cardinal_property(
        static_cast<unsigned long>(window->raw_handle()), "_NET_FRAME_EXTENTS");
    return extents && extents->size() == 4 ? (*extents)[2] : -1L;
  };
  auto content_top = [&] {
    int x = 0;
    int y = -1;
    gtk_widget_translate_coordinates(GTK_WIDGET(window->content_area()),
                                     GTK_WIDGET(window->gtk_window()), 0, 0, &x, &y);
    return y;
  };
  // Without a title bar of its own the content starts where the window's border ends.
  auto content_left = [&] {
    int x = -1;
    int y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(window->content_area()),
                                     GTK_WIDGET(window->gtk_window()), 0, 0, &x, &y);
    return x;
  };
  ASSERT_TRUE(pump_until([&] { return frame_top() > 0; }, 10s)) << frame_top();
  EXPECT_EQ(content_top(), 0);

  struct Case {
    platform::TitleBarStyle style;
    bool content_under_bar;
  };
  for (const Case& c : {Case{platform::TitleBarStyle::Transparent, false},
                        Case{platform::TitleBarStyle::Overlay, true}}) {
    window->set_title_bar_style(c.style);
    EXPECT_TRUE(pump_until([&] { return frame_top() == 0; }, 10s))
        << "style " << static_cast<int>(c.style) << " frame " << frame_top();
    EXPECT_TRUE(pump_until(
        [&] {
          return c.content_under_bar ? content_top() == content_left()
                                     : content_top() > content_left() + 10;
        },
        5s))
        << "style " << static_cast<int>(c.style) << " content at " << content_left() << ","
        << content_top();
    EXPECT_TRUE(window->flag(WindowFlag::Visible));
  }
  window->set_title_bar_style(platform::TitleBarStyle::Visible);
  EXPECT_TRUE(pump_until([&] { return frame_top() > 0; }, 10s)) << frame_top();
  EXPECT_TRUE(pump_until([&] { return content_top() == 0; }, 5s));
}

// Stacking, the taskbar and the workspaces: each flag reaches the window manager's state and
// leaves it again.
TEST_F(GtkDesktopTest, StackingTaskbarAndWorkspaceFlagsReachTheWindowManager) {
  auto window = shown_window("flags");
  const auto xid = static_cast<unsigned long>(window->raw_handle());
  auto state_lacks = [&](const std::string& atom) {
    return pump_until(
        [&] {
          const auto state = arvel::testing::net_wm_state(xid);
          return std::ranges::find(state, atom) == state.end();
        },
        10s);
  };
  struct Case {
    WindowFlag flag;
    const char* atom;
  };
  for (const Case& c : {Case{WindowFlag::AlwaysOnTop, "_NET_WM_STATE_ABOVE"},
                        Case{WindowFlag::AlwaysOnBottom, "_NET_WM_STATE_BELOW"},
                        Case{WindowFlag::SkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"}}) {
    ASSERT_TRUE(window->set_flag(c.flag, true).has_value());
    EXPECT_TRUE(state_has(xid, c.atom)) << c.atom;
    EXPECT_TRUE(pump_until([&] { return window->flag(c.flag); }, 5s)) << c.atom;
    ASSERT_TRUE(window->set_flag(c.flag, false).has_value());
    EXPECT_TRUE(state_lacks(c.atom)) << c.atom;
    EXPECT_TRUE(pump_until([&] { return !window->flag(c.flag); }, 5s)) << c.atom;
  }

  // On every workspace: the desktop number 0xFFFFFFFF (EWMH).
  auto desktop = [&] {
    const auto value = arvel::testing::cardinal_property(xid, "_NET_WM_DESKTOP");
    return value && !value->empty() ? static_cast<std::uint32_t>((*value)[0]) : 0u;
  };
  ASSERT_TRUE(window->set_flag(WindowFlag::VisibleOnAllWorkspaces, true).has_value());
  EXPECT_TRUE(pump_until([&] { return desktop() == 0xFFFFFFFFu; }, 10s)) << desktop();
  ASSERT_TRUE(window->set_flag(WindowFlag::VisibleOnAllWorkspaces, false).has_value());
  EXPECT_TRUE(pump_until([&] { return desktop() != 0xFFFFFFFFu; }, 10s));
}

// Above and below exclude each other on the desktop as in the getters, and the getters answer
// what the window manager did, also when a user (here a pager's request) changed it.
TEST_F(GtkDesktopTest, AboveAndBelowExcludeEachOtherAndFollowTheWindowManager) {
  auto window = shown_window("stacking");
  const auto xid = static_cast<unsigned long>(window->raw_handle());
  auto stacking = [&] {
    const auto state = arvel::testing::net_wm_state(xid);
    const bool above = std::ranges::find(state, "_NET_WM_STATE_ABOVE") != state.end();
    const bool below = std::ranges::find(state, "_NET_WM_STATE_BELOW") != state.end();
    return std::pair{above, below};
  };
  auto settles_at = [&](bool above, bool below) {
    return pump_until(
        [&] {
          return stacking() == std::pair{above, below} &&
                 window->flag(WindowFlag::AlwaysOnTop) == above &&
                 window->flag(WindowFlag::AlwaysOnBottom) == below;
        },
        10s);
  };
  ASSERT_TRUE(window->set_flag(WindowFlag::AlwaysOnTop, true).has_value());
  EXPECT_TRUE(settles_at(true, false));
  ASSERT_TRUE(window->set_flag(WindowFlag::AlwaysOnBottom, true).has_value());
  EXPECT_TRUE(settles_at(false, true)) << "above " << stacking().first;
  ASSERT_TRUE(window->set_flag(WindowFlag::AlwaysOnTop, true).has_value());
  EXPECT_TRUE(settles_at(true, false)) << "below " << stacking().second;

  // The user's choice from the window manager's menu.
  ASSERT_TRUE(arvel::testing::change_wm_state(xid, false, "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(settles_at(false, false)) << "is_always_on_top answered the last request";
  ASSERT_TRUE(arvel::testing::change_wm_state(xid, true, "_NET_WM_STATE_BELOW"));
  EXPECT_TRUE(settles_at(false, true));
}

// The configured class name is the window's ICCCM WM_CLASS, by which the desktop groups and
// matches windows.
TEST_F(GtkDesktopTest, ConfiguredClassNameIsTheWindowsWmClass) {
  platform::WindowAttributes attributes;
  attributes.title = "classed";
  attributes.window_classname = "arvel-classed";
  auto window = *shell->window_system().create_window(attributes);
  ASSERT_TRUE(
      pump_until([&] { return arvel::testing::wait_for_window("classed", 0ms).has_value(); }));
  EXPECT_EQ(arvel::testing::wm_class(static_cast<unsigned long>(window->raw_handle())),
            "arvel-classed");
}

// Window keys with no mechanism on this desktop name themselves once each when they ask for
// something; a hidden title under a title bar GTK draws is applied instead.
TEST_F(GtkDesktopTest, KeysWithoutAMechanismHereNameThemselves) {
  const char* keys[] = {"trafficLightPosition:", "hiddenTitle:", "tabbingIdentifier:"};
  auto warned = [&](const platform::WindowAttributes& attributes) {
    const auto logs = log::CapturingSink::install();
    auto window = shell->window_system().create_window(attributes);
    logs->uninstall();
    EXPECT_TRUE(window.has_value());
    std::vector<std::string> named;
    for (const auto& record : logs->records()) {
      for (const char* key : keys) {
        if (record.level == log::Level::Warn && record.message.starts_with(key)) {
          named.push_back(key);
        }
      }
    }
    return named;
  };
  platform::WindowAttributes plain;
  plain.title = "plain";
  EXPECT_THAT(warned(plain), ::testing::IsEmpty());

  platform::WindowAttributes asking;
  asking.title = "asking";
  asking.traffic_light_position = LogicalPosition{10, 10};
  asking.hidden_title = true;
  asking.tabbing_identifier = "documents";
  EXPECT_THAT(warned(asking), ::testing::ElementsAre(
                                  "trafficLightPosition:", "hiddenTitle:", "tabbingIdentifier:"));

  platform::WindowAttributes own_bar;
  own_bar.title = "own bar";
  own_bar.hidden_title = true;
  own_bar.title_bar_style = platform::TitleBarStyle::Transparent;
  EXPECT_THAT(warned(own_bar), ::testing::IsEmpty());
}

// Focus moves where it is asked, and a window that is not focused asks for attention.
TEST_F(GtkDesktopTest, FocusAndAttentionReachTheWindowManager) {
  auto first = shown_window("first");
  auto second = shown_window("second");
  const auto first_xid = static_cast<unsigned long>(first->raw_handle());
  const auto second_xid = static_cast<unsigned long>(second->raw_handle());
  auto active = [] {
    const auto value =
        arvel::testing::cardinal_property(arvel::testing::root_window(), "_NET_ACTIVE_WINDOW");
    return value && !value->empty() ? static_cast<unsigned long>((*value)[0]) : 0ul;
  };
  first->set_focus();
  EXPECT_TRUE(pump_until([&] { return active() == first_xid && first->is_focused(); }, 10s));
  second->set_focus();
  EXPECT_TRUE(pump_until([&] { return active() == second_xid && second->is_focused(); }, 10s));
  EXPECT_FALSE(first->is_focused());

  // WM_HINTS carries the urgency flag (bit 8); the window manager shows it as a demand.
  auto urgent = [&] {
    const auto hints = arvel::testing::cardinal_property(first_xid, "WM_HINTS");
    return hints && !hints->empty() && ((*hints)[0] & (1L << 8)) != 0;
  };
  first->request_user_attention(platform::UserAttentionType::Critical);
  EXPECT_TRUE(pump_until(urgent, 10s));
  EXPECT_TRUE(state_has(first_xid, "_NET_WM_STATE_DEMANDS_ATTENTION"));
  first->request_user_attention(std::nullopt);
  EXPECT_TRUE(pump_until([&] { return !urgent(); }, 10s));
  EXPECT_TRUE(pump_until(
      [&] {
        const auto state = arvel::testing::net_wm_state(first_xid);
        return std::ranges::find(state, "_NET_WM_STATE_DEMANDS_ATTENTION") == state.end();
      },
      10s));
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
