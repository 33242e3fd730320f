// Windows of the GTK shell: the content area's size under a menu bar, the events a window
// reports, child web views at their bounds, and the loop's life.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <thread>

#include "runtime/shells/gtk/gtk_native_webview.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "shell_fixture.h"

namespace arvel::runtime::gtk::testing {
namespace {

namespace we = platform::window_event;

// Logical 1200x800 means 2400x1600 physical at a scale factor of 2.
platform::WindowAttributes sized(double width, double height) {
  platform::WindowAttributes attributes;
  attributes.title = "geometry";
  attributes.inner_size = Size{LogicalSize{width, height}};
  return attributes;
}

class GtkWindowTest : public ShellFixture {
 protected:
  // The cast gives null if the shell returned a window of another type.
  std::shared_ptr<GtkNativeWindow> make_window(const platform::WindowAttributes& attributes) {
    auto created = shell->window_system().create_window(attributes);
    EXPECT_TRUE(created.has_value());
    return std::dynamic_pointer_cast<GtkNativeWindow>(*created);
  }

  // The context is made on the first call and reused for every later web view in the same test.
  // The handlers are left empty.
  std::shared_ptr<GtkNativeWebview> make_webview(GtkNativeWindow& window, bool as_child,
                                                 std::optional<Rect> bounds = std::nullopt) {
    if (!context) context = shell->web().create_web_context(std::nullopt, false);
    platform::WebviewAttributes attributes;
    attributes.bounds = bounds;
    auto created = shell->web().create_webview(window, *context, attributes, {}, as_child);
    EXPECT_TRUE(created.has_value());
    return std::dynamic_pointer_cast<GtkNativeWebview>(*created);
  }

  // Waits until the content area is laid out at `width` x `height` logical pixels.
  bool content_laid_out_at(GtkNativeWindow& window, int width, int height) {
    // Passes only once the window is mapped and its content area's allocation equals the size
    // given, within 10 s.
    return pump_until(
        [&] {
          const GtkAllocation a = allocation_of(GTK_WIDGET(window.content_area()));
          return gtk_widget_get_mapped(GTK_WIDGET(window.gtk_window())) && a.width == width &&
                 a.height == height;
        },
        10s);
  }

  // Shared by all web views that make_webview creates in one test.
  std::shared_ptr<platform::NativeWebContext> context;
};

TEST_F(GtkWindowTest, ContentAreaKeepsRequestedSizeWhenMenuBarIsAdded) {
  auto window = make_window(sized(1200, 800));
  auto webview = make_webview(*window, false);
  // The expected size is the logical size times the scale, cut to an integer. For example, 1200 x
  // 800 at a scale of 1.5 gives 1800 x 1200.
  const double scale = window->scale_factor();
  const PhysicalSize<std::uint32_t> expected{static_cast<std::uint32_t>(1200 * scale),
                                             static_cast<std::uint32_t>(800 * scale)};
  // inner_size reports the requested size before layout as well as after it.
  EXPECT_EQ(window->inner_size(), expected);
  ASSERT_TRUE(content_laid_out_at(*window, 1200, 800));
  EXPECT_EQ(window->inner_size(), expected);

  GtkWidget* menu_bar = gtk_menu_bar_new();
  GtkWidget* item = gtk_menu_item_new_with_label("File");
  gtk_widget_show(item);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar), item);
  // The bar gets one visible "File" item so that it has a real height.
  window->set_menu_bar(menu_bar);
  int menu_height = 0;
  // Waits until the bar has more than one pixel of height while the content area is still
  // 1200x800.
  ASSERT_TRUE(pump_until(
      [&] {
        menu_height = allocation_of(menu_bar).height;
        const GtkAllocation content = allocation_of(GTK_WIDGET(window->content_area()));
        return menu_height > 1 && content.width == 1200 && content.height == 800;
      },
      10s))
      << "the menu bar took its height from the content: menu " << menu_height << " content "
      << allocation_of(GTK_WIDGET(window->content_area())).width << "x"
      << allocation_of(GTK_WIDGET(window->content_area())).height;
  // The extra 100 ms lets any late resize land before the sizes are read.
  pump_for(100ms);

  // The window grew by the bar; content area and web view kept their size.
  int width = 0;
  int height = 0;
  gtk_window_get_size(window->gtk_window(), &width, &height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 800 + menu_height);
  EXPECT_EQ(window->inner_size(), expected);
  const GtkAllocation view = allocation_of(GTK_WIDGET(webview->view()));
  EXPECT_EQ(view.width, 1200);
  EXPECT_EQ(view.height, 800);
  // The content area's size never changed, so no Resized event may come from the growth.
  EXPECT_TRUE(events_of<we::Resized>(window->id()).empty())
      << "the transient layout while the window grew was reported";
}

TEST_F(GtkWindowTest, TitleAndResizeRaiseEvents) {
  auto window = make_window(sized(640, 480));
  ASSERT_TRUE(content_laid_out_at(*window, 640, 480));
  EXPECT_EQ(window->title(), "geometry");
  window->set_title("renamed");
  EXPECT_EQ(window->title(), "renamed");
  EXPECT_STREQ(gtk_window_get_title(window->gtk_window()), "renamed");

  const double scale = window->scale_factor();
  // At a scale of 1 the Resized event reports 500x360 physical pixels, and inner_size agrees with
  // it.
  window->set_inner_size(Size{LogicalSize{500, 360}});
  ASSERT_TRUE(pump_until([&] { return !events_of<we::Resized>(window->id()).empty(); }));
  const auto resized = events_of<we::Resized>(window->id()).back();
  EXPECT_EQ(resized.size, (PhysicalSize<std::uint32_t>{static_cast<std::uint32_t>(500 * scale),
                                                       static_cast<std::uint32_t>(360 * scale)}));
  EXPECT_EQ(window->inner_size(), resized.size);

  // A size below the minimum is raised to it.
  window->set_min_inner_size(Size{LogicalSize{450, 400}});
  // A physical 100x100 is below the 450x400 logical minimum. The content area ends up laid out at
  // the minimum instead.
  window->set_inner_size(Size{PhysicalSize<std::uint32_t>{100, 100}});
  ASSERT_TRUE(content_laid_out_at(*window, 450, 400));
}

TEST_F(GtkWindowTest, ThemeFollowsTheDarkPreference) {
  auto window = make_window(sized(200, 100));
  const platform::Theme system = window->theme();
  // other is always the opposite of the system theme, so both calls below are real changes.
  const platform::Theme other =
      system == platform::Theme::Dark ? platform::Theme::Light : platform::Theme::Dark;
  window->set_theme(other);
  EXPECT_EQ(window->theme(), other);
  window->set_theme(std::nullopt);  // back to the system's choice
  EXPECT_EQ(window->theme(), system);
  // Two set_theme calls give exactly two ThemeChanged events, in call order.
  pump_for(50ms);
  const auto changes = events_of<we::ThemeChanged>(window->id());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].theme, other);
  EXPECT_EQ(changes[1].theme, system);
}

TEST_F(GtkWindowTest, CloseRequestLeavesWindowOpenUntilClosed) {
  auto window = make_window(sized(300, 200));
  ASSERT_TRUE(content_laid_out_at(*window, 300, 200));

  gtk_window_close(window->gtk_window());  // what the window manager's close button does
  ASSERT_TRUE(pump_until([&] { return !events_of<we::CloseRequested>(window->id()).empty(); }));
  // A close request alone neither hides nor destroys the window.
  EXPECT_TRUE(window->flag(platform::WindowFlag::Visible));
  EXPECT_TRUE(events_of<we::Destroyed>(window->id()).empty());

  window->close();
  ASSERT_TRUE(pump_until([&] { return !events_of<we::Destroyed>(window->id()).empty(); }));
  // close() destroys the window. Afterwards it reads as not visible but keeps its last title.
  EXPECT_TRUE(window->is_destroyed());
  EXPECT_FALSE(window->flag(platform::WindowFlag::Visible));
  EXPECT_EQ(window->title(), "geometry");
  window->set_title("after close");  // no effect, no crash
  // However many calls follow, Destroyed is reported once.
  EXPECT_EQ(events_of<we::Destroyed>(window->id()).size(), 1u);
}

TEST_F(GtkWindowTest, ChildWebviewSitsAtItsBounds) {
  auto window = make_window(sized(800, 600));
  // The content web view fills the content area. The child sits at the given bounds on top of it.
  auto content = make_webview(*window, false);
  auto child = make_webview(*window, true,
                            Rect{Position{LogicalPosition{10, 20}}, Size{LogicalSize{300, 200}}});
  // Checks the child's position relative to the content area, found with
  // gtk_widget_translate_coordinates, and its allocated size.
  auto placed_at = [&](int x, int y, int w, int h) {
    return pump_until(
        [&] {
          const GtkAllocation a = allocation_of(GTK_WIDGET(child->view()));
          int ax = 0;
          int ay = 0;
          gtk_widget_translate_coordinates(GTK_WIDGET(child->view()),
                                           GTK_WIDGET(window->content_area()), 0, 0, &ax, &ay);
          return ax == x && ay == y && a.width == w && a.height == h;
        },
        10s);
  };
  ASSERT_TRUE(placed_at(10, 20, 300, 200));
  EXPECT_EQ(child->bounds().value(),
            (Rect{Position{LogicalPosition{10, 20}}, Size{LogicalSize{300, 200}}}));
  EXPECT_EQ(content->bounds().value(),
            (Rect{Position{LogicalPosition{0, 0}}, Size{LogicalSize{800, 600}}}));

  ASSERT_TRUE(child->set_bounds(
      Rect{Position{PhysicalPosition<std::int32_t>{50, 60}}, Size{LogicalSize{100, 80}}}));
  const double scale = window->scale_factor();
  // The physical position is divided by the scale while the logical size stays as given. At a
  // scale of 2, (50, 60) becomes (25, 30), still 100x80.
  ASSERT_TRUE(placed_at(static_cast<int>(50 / scale), static_cast<int>(60 / scale), 100, 80));

  // Moved into another window's content area, it keeps its bounds there.
  auto other = make_window(sized(400, 300));
  ASSERT_TRUE(child->reparent(*other));
  // containing() finds the window from the widget, so after reparent it names the other window.
  EXPECT_EQ(GtkNativeWindow::containing(GTK_WIDGET(child->view())), other.get());
  ASSERT_TRUE(pump_until([&] { return allocation_of(GTK_WIDGET(child->view())).width == 100; }));
}

TEST_F(GtkWindowTest, ProxyPostsFromAnyThreadUntilTheLoopEnds) {
  struct Payload : platform::UserPayload {
    int value = 0;
  };
  std::vector<std::string> order;
  // Records the loop's start, each user payload and the loop's end. Payload 2 sets an exit code of
  // 3.
  on_event = [&](platform::ShellEvent& event, platform::ControlFlow& flow) {
    if (auto* start = std::get_if<platform::shell_event::NewEvents>(&event)) {
      if (start->cause == platform::StartCause::Init) order.push_back("init");
    } else if (auto* user = std::get_if<platform::shell_event::UserEvent>(&event)) {
      order.push_back("user " + std::to_string(static_cast<Payload&>(*user->payload).value));
      if (static_cast<Payload&>(*user->payload).value == 2) flow.set_exit(3);
    } else if (std::holds_alternative<platform::shell_event::LoopDestroyed>(event)) {
      order.push_back("destroyed");
    }
  };
  auto proxy = shell->loop().create_proxy();
  auto payload = [](int value) {
    auto p = std::make_unique<Payload>();
    p->value = value;
    return p;
  };
  EXPECT_TRUE(proxy->send(payload(1)));  // from the main thread: queued, not run at once
  EXPECT_TRUE(order.empty());
  // The thread is joined before pumping, so both payloads are queued when the loop first runs.
  std::thread([&] { EXPECT_TRUE(proxy->send(payload(2))); }).join();

  ASSERT_TRUE(pump_until([&] { return exit_code.has_value(); }));
  EXPECT_EQ(*exit_code, 3);
  // Both payloads come after init, in the order they were sent, and LoopDestroyed comes last.
  EXPECT_EQ(order, (std::vector<std::string>{"init", "user 1", "user 2", "destroyed"}));
  // Once the loop has ended, send refuses new payloads.
  EXPECT_FALSE(proxy->send(payload(4)));
  // Pumping an ended loop again gives the same exit code.
  EXPECT_EQ(shell->loop().pump(handler()), 3);
}

// A post that the loop never ran is dropped when the loop ends: what it carries (a waiting
// caller's reply end, in the runtime) is released then, not left in the main context for ever.
TEST_F(GtkWindowTest, PostsTheLoopNeverRanAreDroppedWhenItEnds) {
  struct Payload : platform::UserPayload {
    // The destructor sets the shared flag, which shows when the payload was released.
    explicit Payload(std::shared_ptr<std::atomic<bool>> dropped) : dropped(std::move(dropped)) {}
    ~Payload() override { dropped->store(true); }
    std::shared_ptr<std::atomic<bool>> dropped;
  };
  auto proxy = shell->loop().create_proxy();
  auto first = std::make_shared<std::atomic<bool>>(false);
  auto late = std::make_shared<std::atomic<bool>>(false);
  int delivered = 0;
  // The first user event ends the loop. While handling it, a worker queues a late payload that the
  // loop never runs.
  on_event = [&](platform::ShellEvent& event, platform::ControlFlow& flow) {
    if (!std::holds_alternative<platform::shell_event::UserEvent>(event)) return;
    ++delivered;
    // The loop ends after this event; a worker posts meanwhile.
    flow.set_exit(0);
    // The join makes sure the late payload is queued before the handler returns.
    std::thread([&] { EXPECT_TRUE(proxy->send(std::make_unique<Payload>(late))); }).join();
  };
  ASSERT_TRUE(proxy->send(std::make_unique<Payload>(first)));
  ASSERT_TRUE(pump_until([&] { return exit_code.has_value(); }));
  EXPECT_EQ(delivered, 1);  // the first payload, which the fixture keeps
  // The late flag is set, so that payload was destroyed even though delivered stayed at 1.
  EXPECT_TRUE(late->load());
  EXPECT_FALSE(proxy->send(std::make_unique<Payload>(first)));
}

// The cookie store answers through callbacks on later turns of the loop; nothing waits inside
// the calls.
TEST_F(GtkWindowTest, CookiesRoundTripThroughTheWebContext) {
  auto window = make_window(sized(200, 100));
  auto webview = make_webview(*window, false);
  platform::Cookie cookie;
  cookie.name = "session";
  cookie.value = "abc";
  cookie.domain = "example.com";
  cookie.path = "/";
  cookie.expires = 4102444800;  // 2100-01-01
  // Starts `call` with a callback that keeps the outcome, then pumps until it came.
  auto settle = [&](auto call, auto& outcome) {
    // Resetting first means the wait can only pass on this call's own answer.
    outcome.reset();
    call([&outcome](auto result) { outcome.emplace(std::move(result)); });
    EXPECT_TRUE(pump_until([&] { return outcome.has_value(); }));
  };
  std::optional<std::expected<void, std::string>> changed;
  std::optional<std::expected<std::vector<platform::Cookie>, std::string>> found;

  // Neither the answer nor any other source of the main context runs inside the call.
  bool answered_inside_the_call = false;
  bool idle_ran = false;
  // The idle source is queued before set_cookie. If the call ran the main context inside itself,
  // idle_ran would already be true.
  g_idle_add(
      [](gpointer ran) {
        *static_cast<bool*>(ran) = true;
        return G_SOURCE_REMOVE;
      },
      &idle_ran);
  webview->set_cookie(cookie, [&](auto result) {
    answered_inside_the_call = true;
    changed.emplace(std::move(result));
  });
  EXPECT_FALSE(answered_inside_the_call);
  EXPECT_FALSE(idle_ran);
  // The answer and the idle both arrive only on later turns of the loop.
  ASSERT_TRUE(pump_until([&] { return changed.has_value() && idle_ran; }));
  ASSERT_TRUE(*changed) << changed->error();

  // The cookie is for example.com with path "/", so this URL finds it with its name, value and
  // expiry intact.
  settle([&](auto done) { webview->cookies_for_url("https://example.com/page", done); }, found);
  ASSERT_TRUE(found && *found) << (found ? found->error() : "no answer");
  ASSERT_EQ((*found)->size(), 1u);
  EXPECT_EQ((**found)[0].name, "session");
  EXPECT_EQ((**found)[0].value, "abc");
  EXPECT_EQ((**found)[0].expires, cookie.expires);
  // A URL on another domain finds no cookies.
  settle([&](auto done) { webview->cookies_for_url("https://other.org/", done); }, found);
  ASSERT_TRUE(found && *found);
  EXPECT_TRUE((*found)->empty());

  settle([&](auto done) { webview->delete_cookie(cookie, done); }, changed);
  ASSERT_TRUE(changed && *changed);
  // After the delete, cookies() with no URL returns nothing at all.
  settle([&](auto done) { webview->cookies(done); }, found);
  ASSERT_TRUE(found && *found);
  EXPECT_TRUE((*found)->empty());
}

TEST_F(GtkWindowTest, MonitorsComeFromTheDisplay) {
  // There must be at least one monitor and a primary one. Its work area can be no wider than its
  // full size, and its scale is at least 1.
  const auto monitors = shell->window_system().available_monitors();
  ASSERT_FALSE(monitors.empty());
  const auto primary = shell->window_system().primary_monitor();
  ASSERT_TRUE(primary.has_value());
  EXPECT_GT(primary->size.width, 0u);
  EXPECT_GE(primary->scale_factor, 1.0);
  EXPECT_LE(primary->work_area.size.width, primary->size.width);
  EXPECT_TRUE(shell->window_system().cursor_position().has_value());
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
