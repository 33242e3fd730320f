#include "runtime/shells/gtk/gtk_event_loop.h"

#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include "runtime/shells/gtk/gtk_native_webview.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/gtk_shell.h"
#include "runtime/shells/gtk/gtk_web_context.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/monitors.h"
#include "runtime/shells/gtk/theme_preference.h"
#include "utils/fatal.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

constexpr std::string_view k_log_target = "arvel::runtime::gtk";

// How many turns of the main context one `pump` takes at most, so that a source that is always
// ready cannot keep it from returning.
constexpr int k_pump_budget = 1000;

}  // namespace

std::unique_ptr<platform::EventLoop> create_event_loop() {
  if (!is_process_main_thread()) fatal("the event loop must be created on the main thread");
  static bool initialised = false;
  if (!initialised) {
    if (!gtk_init_check(nullptr, nullptr)) fatal("failed to initialise GTK: no display");
    set_main_thread();
    initialised = true;
  }
  return std::make_unique<GtkEventLoop>();
}

GtkEventLoop::GtkEventLoop()
    : m_events(std::make_shared<EventQueue>()),
      m_proxy_target(std::make_shared<ProxyTarget>(m_events)) {
  assert_main_thread("GtkEventLoop");
  m_menus = std::make_shared<GtkMenuPresenter>([this] { hide_application(); });
  platform::set_menu_observer(m_menus.get());
}

GtkEventLoop::~GtkEventLoop() {
  platform::set_menu_observer(nullptr);
  m_proxy_target->closed.store(true);
  m_events->close();
}

std::shared_ptr<platform::EventLoopProxy> GtkEventLoop::create_proxy() {
  return std::make_shared<GtkEventLoopProxy>(m_proxy_target);
}

void GtkEventLoop::deliver(const Handler& handler, platform::ShellEvent event) {
  handler(std::move(event), m_control_flow);
}

bool GtkEventLoop::deliver_queued(const Handler& handler) {
  // A handler that turns the main context itself (a synchronous cookie query) leaves what
  // arrives meanwhile to the loop, which delivers it after the handler returned.
  if (m_delivering) return false;
  m_delivering = true;
  bool any = false;
  while (!exit_requested()) {
    auto event = m_events->pop();
    if (!event) break;
    any = true;
    deliver(handler, std::move(*event));
  }
  m_delivering = false;
  return any;
}

bool GtkEventLoop::exit_requested() {
  if (const auto code = m_events->exit_request(); code && !m_control_flow.is_exit()) {
    m_control_flow.set_exit(*code);
  }
  return m_control_flow.is_exit();
}

void GtkEventLoop::start(const Handler& handler) {
  m_started = true;
  deliver(handler, platform::shell_event::NewEvents{platform::StartCause::Init});
  if (deliver_queued(handler) && !exit_requested()) {
    deliver(handler, platform::shell_event::MainEventsCleared{});
  }
}

int GtkEventLoop::finish(const Handler& handler) {
  const int code = m_control_flow.exit_code();
  m_exit_code = code;
  // From here on posts fail and window events go nowhere.
  m_proxy_target->closed.store(true);
  m_events->close();
  deliver(handler, platform::shell_event::LoopDestroyed{});
  return code;
}

int GtkEventLoop::run_return(const Handler& handler) {
  assert_main_thread("GtkEventLoop::run_return");
  if (m_exit_code) return *m_exit_code;
  if (!m_started) start(handler);
  while (!exit_requested()) {
    g_main_context_iteration(nullptr, TRUE);
    if (deliver_queued(handler) && !exit_requested()) {
      deliver(handler, platform::shell_event::MainEventsCleared{});
    }
  }
  return finish(handler);
}

std::optional<int> GtkEventLoop::pump(const Handler& handler) {
  assert_main_thread("GtkEventLoop::pump");
  if (m_exit_code) return m_exit_code;
  if (!m_started) start(handler);
  bool any = false;
  for (int turn = 0; turn < k_pump_budget && !exit_requested(); ++turn) {
    if (!g_main_context_pending(nullptr)) break;
    g_main_context_iteration(nullptr, FALSE);
    any = deliver_queued(handler) || any;
  }
  any = deliver_queued(handler) || any;
  if (exit_requested()) return finish(handler);
  if (any) deliver(handler, platform::shell_event::MainEventsCleared{});
  if (exit_requested()) return finish(handler);
  return std::nullopt;
}

std::expected<std::shared_ptr<platform::NativeWindow>, RuntimeError> GtkEventLoop::create_window(
    const platform::WindowAttributes& attributes) {
  assert_main_thread("GtkEventLoop::create_window");
  auto window = GtkNativeWindow::create(m_events, attributes);
  if (!window) return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWindow));
  m_menus->add_window(window);
  return window;
}

std::shared_ptr<platform::NativeWebContext> GtkEventLoop::create_web_context(
    const std::optional<std::string>& data_directory, bool automation) {
  assert_main_thread("GtkEventLoop::create_web_context");
  return GtkWebContext::create(m_events, data_directory, automation);
}

std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError> GtkEventLoop::create_webview(
    platform::NativeWindow& window, platform::NativeWebContext& context,
    platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child) {
  assert_main_thread("GtkEventLoop::create_webview");
  auto* gtk_window = dynamic_cast<GtkNativeWindow*>(&window);
  auto* gtk_context = dynamic_cast<GtkWebContext*>(&context);
  if (!gtk_window || !gtk_context) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview,
                                        "the window or web context is not of this shell"));
  }
  // The web view keeps its context alive; `create_web_context` made it shared.
  auto webview = GtkNativeWebview::create(*gtk_window, gtk_context->shared_from_this(),
                                          std::move(attributes), std::move(handlers), as_child);
  if (!webview) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview, webview.error()));
  }
  return std::shared_ptr<platform::NativeWebview>(std::move(*webview));
}

std::optional<std::string> GtkEventLoop::webview_version() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                     webkit_get_micro_version());
}

std::optional<platform::Monitor> GtkEventLoop::primary_monitor() {
  assert_main_thread("GtkEventLoop::primary_monitor");
  return gtk::primary_monitor();
}

std::vector<platform::Monitor> GtkEventLoop::available_monitors() {
  assert_main_thread("GtkEventLoop::available_monitors");
  return gtk::available_monitors();
}

std::expected<PhysicalPosition<double>, RuntimeError> GtkEventLoop::cursor_position() {
  assert_main_thread("GtkEventLoop::cursor_position");
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::unexpected(RuntimeError(RuntimeError::Kind::FailedToGetCursorPosition));
  double x = 0;
  double y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
  const double scale = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1.0;
  return PhysicalPosition<double>{x * scale, y * scale};
}

void GtkEventLoop::set_theme(std::optional<platform::Theme> theme) {
  assert_main_thread("GtkEventLoop::set_theme");
  apply_theme_preference(theme);
}

void GtkEventLoop::show_application() {
  assert_main_thread("GtkEventLoop::show_application");
  for (const auto& window : std::exchange(m_hidden_windows, {})) {
    gtk_widget_show(GTK_WIDGET(window.get()));
  }
}

void GtkEventLoop::hide_application() {
  assert_main_thread("GtkEventLoop::hide_application");
  // The list is ours; the windows in it are not.
  const GOwned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    m_hidden_windows.push_back(GObjectPtr<GtkWindow>::ref(window));
    gtk_widget_hide(GTK_WIDGET(window));
  }
}

void GtkEventLoop::set_activation_policy(platform::ActivationPolicy policy) {
  m_activation_policy = policy;
  log::debug(k_log_target, "activation policy {} kept as state", static_cast<int>(policy));
}

void GtkEventLoop::set_dock_visibility(bool visible) {
  m_dock_visible = visible;
  log::debug(k_log_target, "dock visibility {} kept as state", visible);
}

void GtkEventLoop::set_badge_count(std::optional<std::int64_t> count) {
  m_badge_count = count;
  // The badge shows the count's decimal text; none clears it.
  m_badge_label = count ? std::optional(fmt::format("{}", *count)) : std::nullopt;
  log::debug(k_log_target, "badge {} kept as state", m_badge_label.value_or("cleared"));
}

void GtkEventLoop::set_badge_label(std::optional<std::string> label) {
  m_badge_label = std::move(label);
  m_badge_count.reset();
  log::debug(k_log_target, "badge {} kept as state", m_badge_label.value_or("cleared"));
}

void GtkEventLoop::set_progress_bar(platform::ProgressBarStatus status) {
  m_progress_bar = status;
  log::debug(k_log_target, "progress bar kept as state");
}

void GtkEventLoop::set_menu_handlers(platform::MenuHandlers handlers) {
  assert_main_thread("GtkEventLoop::set_menu_handlers");
  m_menus->set_handlers(std::move(handlers));
}

void GtkEventLoop::set_application_menu(platform::MenuNodePtr menu) {
  assert_main_thread("GtkEventLoop::set_application_menu");
  m_menus->set_application_menu(std::move(menu));
}

void GtkEventLoop::popup_menu(platform::NativeWindow& window, platform::MenuNodePtr menu,
                              std::optional<PhysicalPosition<double>> position) {
  assert_main_thread("GtkEventLoop::popup_menu");
  auto* gtk_window = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtk_window) return;
  m_menus->popup(*gtk_window, std::move(menu), position);
}

void GtkEventLoop::fetch_data_store_identifiers(
    std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
        done) {
  // WebKitGTK keeps website data per data directory, not in identified stores: there are none.
  done(std::vector<platform::DataStoreIdentifier>{});
}

void GtkEventLoop::remove_data_store(const platform::DataStoreIdentifier&,
                                     std::function<void(std::expected<void, std::string>)> done) {
  done(std::unexpected(std::string("no website data store has this identifier")));
}

}  // namespace arvel::runtime::gtk
