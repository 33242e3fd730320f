/*
 * Builds and runs a top-level GTK window for the runtime and reports what happens to it as window
 * events. create, on the main thread, gives each window an id from a process-wide counter and
 * calls build, which stacks a menu slot (hidden until a bar is set) above a GtkOverlay content
 * area, applies the attributes and connects signals. The static GTK handlers get the window back
 * from their user data and forward to members that update cached sizes, position, theme, scale and
 * flags, pushing events tagged with the id onto the shared queue. Getters ask GTK while the window
 * exists and fall back to the cached values otherwise.
 */
#include "runtime/shells/gtk/gtk_native_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "runtime/shells/gtk/child_placement.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/monitors.h"
#include "runtime/shells/gtk/theme_preference.h"
#include "utils/log.h"

// Construction, layout and the events a window reports. The setters are in
// gtk_native_window_setters.cpp.
namespace arvel::runtime::gtk {
namespace {

using F = platform::WindowFlag;
// Key under which build stores this object on the GtkWindow; containing reads it back and
// on_destroyed clears it, so a lookup after destruction finds nothing.
constexpr const char* k_window_key = "arvel-native-window";

}  // namespace

std::shared_ptr<GtkNativeWindow> GtkNativeWindow::create(
    std::shared_ptr<EventQueue> events, const platform::WindowAttributes& attributes) {
  assert_main_thread("GtkNativeWindow::create");
  // Ids start at 1 and each call takes the next, so no id is handed out twice in a process.
  static std::atomic<platform::NativeWindowId> next_id{1};
  // Built with new so that the custom MainThreadDeleter, not plain delete, runs when the last
  // reference drops.
  std::shared_ptr<GtkNativeWindow> window(new GtkNativeWindow(std::move(events), next_id++),
                                          MainThreadDeleter{});
  // build runs once the shared_ptr exists, so the this pointer it stores on the widget and passes
  // to the signals already belongs to a managed object.
  window->build(attributes);
  return window;
}

GtkNativeWindow::GtkNativeWindow(std::shared_ptr<EventQueue> events, platform::NativeWindowId id)
    : m_events(std::move(events)), m_id(id) {}

GtkNativeWindow::~GtkNativeWindow() {
  // Dropping the window closes it; the destroyed event still reaches the loop.
  if (!m_destroyed && m_window) gtk_widget_destroy(GTK_WIDGET(m_window.get()));
}

GtkNativeWindow* GtkNativeWindow::containing(GtkWidget* widget) {
  if (!widget) return nullptr;
  // gtk_widget_get_toplevel returns the outermost ancestor, which is no GtkWindow for a widget not
  // yet placed in one; a GtkWindow not built here carries no data under the key, so both cases
  // give null.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!toplevel || !GTK_IS_WINDOW(toplevel)) return nullptr;
  return static_cast<GtkNativeWindow*>(g_object_get_data(G_OBJECT(toplevel), k_window_key));
}

void GtkNativeWindow::build(const platform::WindowAttributes& attributes) {
  m_window = GObjectPtr<GtkWindow>::ref_sink(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  g_object_set_data(G_OBJECT(m_window.get()), k_window_key, this);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m_menu_slot = GObjectPtr<GtkBox>::ref_sink(GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)));
  m_content = GObjectPtr<GtkOverlay>::ref_sink(GTK_OVERLAY(gtk_overlay_new()));
  // The slot is packed without expanding, so it takes only the height it asks for; the content
  // overlay expands into the rest.
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(m_menu_slot.get()), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(m_content.get()), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(m_window.get()), box);
  // The menu slot stays hidden, taking no room, until a menu bar goes in.
  gtk_widget_show(box);
  gtk_widget_show(GTK_WIDGET(m_content.get()));

  GtkWindow* window = m_window.get();
  // scale_factor returns at least 1 while the window exists, so the divisions below never divide
  // by zero.
  const double scale = scale_factor();
  m_title = attributes.title;
  gtk_window_set_title(window, m_title.c_str());
  // The window manager's state changes come as property changes (on_property_notify).
  gtk_widget_add_events(GTK_WIDGET(window), GDK_PROPERTY_CHANGE_MASK);
  if (attributes.window_classname) {
    // ICCCM WM_CLASS, by which the desktop groups windows and matches them to launchers; GTK sets
    // it when the window is realised. Its replacement (an application id) exists on Wayland only.
    const char* name = attributes.window_classname->c_str();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(window, name, name);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  m_constraints = attributes.constraints;
  if (m_constraints.physical) {
    // Physical limits become logical ones once, so everything after reads them in logical units;
    // unset limits are skipped. A physical min_width of 1600 at scale 2 becomes 800.
    for (auto* v : {&m_constraints.min_width, &m_constraints.min_height, &m_constraints.max_width,
                    &m_constraints.max_height}) {
      if (*v) **v /= scale;
    }
    m_constraints.physical = false;
  }
  LogicalSize size =
      attributes.inner_size ? attributes.inner_size->to_logical(scale) : LogicalSize{800, 600};
  size = m_constraints.clamp(size, scale);
  m_content_size = size;
  // The reported size starts equal to the content size, so a first allocation at that size emits
  // no Resized.
  m_reported_size = size;
  m_flags[F::Resizable] = attributes.resizable;
  m_flags[F::Enabled] = true;
  m_flags[F::Visible] = attributes.visible;
  m_flags[F::Focusable] = true;
  m_flags[F::CursorVisible] = true;
  gtk_window_set_resizable(window, attributes.resizable ? TRUE : FALSE);
  // Rounded and kept at least 1, since GTK wants a positive default size; a width of 0.4 rounds to
  // 0 and becomes 1.
  gtk_window_set_default_size(window, std::max(1, round_to_int(size.width)),
                              std::max(1, round_to_int(size.height)));
  // Runs after the Resizable flag is set, which apply_size_limits reads to decide on the content's
  // size request.
  apply_size_limits();

  if (attributes.position) set_outer_position(*attributes.position);
  m_flags[F::Maximizable] = attributes.maximizable;
  m_flags[F::Minimizable] = attributes.minimizable;
  gtk_window_set_deletable(window, attributes.closable ? TRUE : FALSE);
  gtk_window_set_decorated(window, attributes.decorations ? TRUE : FALSE);
  if (attributes.always_on_top) set_always_on_top(true);
  if (attributes.always_on_bottom) set_always_on_bottom(true);
  if (attributes.visible_on_all_workspaces) set_visible_on_all_workspaces(true);
  if (attributes.skip_taskbar) set_skip_taskbar(true);
  if (!attributes.focusable) set_focusable(false);
  if (!attributes.focused) gtk_window_set_focus_on_map(window, FALSE);
  if (attributes.maximized) gtk_window_maximize(window);
  if (attributes.fullscreen) set_fullscreen(true);
  if (attributes.theme) {
    // Applied before the window listens to the setting: a new window reports no change.
    m_theme = attributes.theme;
    apply_theme_preference(m_theme);
  }
  if (attributes.background_color) set_background_color(attributes.background_color);
  if (attributes.icon) set_icon(attributes.icon);
  m_flags[F::ContentProtected] = attributes.content_protected;
  if (attributes.content_protected) {
    log::warn(k_log_target,
              "contentProtected: X11 has no way to keep a window out of screen "
              "captures; the setting is kept as state");
  }
  m_flags[F::Shadow] = attributes.shadow;
  m_hidden_title = attributes.hidden_title;
  m_title_bar_style = attributes.title_bar_style;
  if (m_title_bar_style != platform::TitleBarStyle::Visible) apply_title_bar_style();
  if (!attributes.shadow) {
    apply_shadow();
    if (m_title_bar_style == platform::TitleBarStyle::Visible) {
      log::warn(k_log_target,
                "shadow: the window manager draws the shadow of a window with its "
                "title bar; the setting is kept as state");
    }
  }
  if (attributes.traffic_light_position) {
    m_traffic_light_position = Position{*attributes.traffic_light_position};
    log::warn(k_log_target,
              "trafficLightPosition: the window buttons sit where the window manager's or GTK's "
              "title bar theme puts them; the position is kept as state");
  }
  if (attributes.hidden_title && m_title_bar_style == platform::TitleBarStyle::Visible) {
    // A title bar GTK draws (the transparent and overlay styles) shows no title.
    log::warn(k_log_target,
              "hiddenTitle: the window manager draws the title of a window with its own title "
              "bar; the title stays shown");
  }
  if (attributes.tabbing_identifier) {
    log::warn(k_log_target,
              "tabbingIdentifier: X11 window managers have no native window tabs; the window "
              "opens on its own");
  }
  m_transparent = attributes.transparent;
  if (attributes.transparent) {
    // An RGBA visual lets what the window does not paint show through.
    use_rgba_visual();
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }
  if (attributes.effects) set_effects(attributes.effects);
  if (auto parent = attributes.parent.lock()) {
    // Only a parent that is a live GtkNativeWindow becomes the transient parent; a parent of
    // another NativeWindow type, or one already destroyed, is ignored.
    if (auto* gtk_parent = dynamic_cast<GtkNativeWindow*>(parent.get());
        gtk_parent && !gtk_parent->m_destroyed) {
      gtk_window_set_transient_for(window, gtk_parent->gtk_window());
    }
  }
  // Baselines for the change handlers, which emit ThemeChanged and ScaleFactorChanged only when
  // the value differs from these.
  m_reported_theme = theme();
  m_reported_scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));

  // Connected before the window is shown, so the signals that showing causes, realize among them,
  // reach their handlers.
  connect_signals();
  if (attributes.visible) gtk_widget_show(GTK_WIDGET(window));
}

void GtkNativeWindow::connect_signals() {
  auto connect = [this](gpointer instance, const char* signal, GCallback callback) {
    // Each connection passes this as user data, which every static handler below casts back to the
    // window; the connections are kept in m_connections.
    m_connections.emplace_back(instance, signal, callback, this);
  };
  GtkWindow* window = m_window.get();
  connect(window, "delete-event", G_CALLBACK(on_delete_event));
  connect(window, "destroy", G_CALLBACK(on_destroy));
  connect(window, "configure-event", G_CALLBACK(on_configure_event));
  connect(window, "focus-in-event", G_CALLBACK(on_focus_in));
  connect(window, "focus-out-event", G_CALLBACK(on_focus_out));
  connect(window, "window-state-event", G_CALLBACK(on_window_state));
  connect(window, "property-notify-event", G_CALLBACK(on_property_notify));
  connect(window, "map-event", G_CALLBACK(on_map_event));
  connect(window, "unmap-event", G_CALLBACK(on_unmap_event));
  connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor));
  connect(window, "realize", G_CALLBACK(on_realize));
  connect(m_content.get(), "size-allocate", G_CALLBACK(on_content_size_allocate));
  // Lets the overlay ask where each child goes; on_child_position answers from the child's
  // ChildPlacement.
  connect(m_content.get(), "get-child-position", G_CALLBACK(on_child_position));
  connect(m_menu_slot.get(), "size-allocate", G_CALLBACK(on_menu_slot_size_allocate));
  // With no default settings object, theme changes are not watched and no ThemeChanged is emitted.
  if (GtkSettings* settings = gtk_settings_get_default()) {
    connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme_setting));
    connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting));
  }
}

GdkWindow* GtkNativeWindow::gdk_window() const {
  // Null before the window is realised and after it is destroyed; the getters then fall back to
  // cached or requested values.
  if (m_destroyed || !m_window) return nullptr;
  return gtk_widget_get_window(GTK_WIDGET(m_window.get()));
}

int GtkNativeWindow::menu_height() const {
  // The stored height may be stale when no bar is set; without a bar the window adds nothing for
  // it.
  return m_menu_bar ? m_menu_height : 0;
}

LogicalSize GtkNativeWindow::content_size() const {
  return m_content_size;
}

void GtkNativeWindow::resize_to_content(LogicalSize content) {
  // The requested size is kept even after destruction, so content_size still answers.
  m_content_size = content;
  if (m_destroyed) return;
  const int width = std::max(1, round_to_int(content.width));
  // The window's height adds the menu bar: 800 by 600 content under a 30 pixel bar asks for 800 by
  // 630.
  const int height = std::max(1, round_to_int(content.height) + menu_height());
  // GTK holds a window that may not be resized at its default size: both move together.
  gtk_window_set_default_size(m_window.get(), width, height);
  gtk_window_resize(m_window.get(), width, height);
  // A window that may not be resized also needs its content size request moved to the new size.
  if (!m_flags[F::Resizable]) apply_size_limits();
}

void GtkNativeWindow::apply_size_limits() {
  if (m_destroyed) return;
  // The hints bound the whole window: the menu bar's height comes on top of the content's.
  GdkGeometry geometry{};
  int mask = 0;
  const auto& c = m_constraints;
  // Minimum hints are sent when either minimum is set, the unset one as 0, with the menu height
  // added to the height.
  if (c.min_width || c.min_height) {
    // Minimums round up and maximums round down, so the window stays inside the logical limits:
    // 300.2 becomes 301, 500.7 becomes 500.
    geometry.min_width = static_cast<int>(std::ceil(c.min_width.value_or(0)));
    geometry.min_height = static_cast<int>(std::ceil(c.min_height.value_or(0))) + menu_height();
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (c.max_width || c.max_height) {
    // An unset maximum becomes G_MAXSHORT, and then no menu height is added to it.
    geometry.max_width = c.max_width ? static_cast<int>(std::floor(*c.max_width)) : G_MAXSHORT;
    geometry.max_height =
        c.max_height ? static_cast<int>(std::floor(*c.max_height)) + menu_height() : G_MAXSHORT;
    mask |= GDK_HINT_MAX_SIZE;
  }
  // With no limits the mask is empty, which clears any hints set earlier.
  gtk_window_set_geometry_hints(m_window.get(), nullptr, &geometry, GdkWindowHints(mask));
  // GTK sizes a window that may not be resized by what it contains: the content area asks for
  // the content size.
  if (m_flags[F::Resizable]) {
    gtk_widget_set_size_request(GTK_WIDGET(m_content.get()), -1, -1);
  } else {
    gtk_widget_set_size_request(GTK_WIDGET(m_content.get()), round_to_int(m_content_size.width),
                                round_to_int(m_content_size.height));
  }
}

void GtkNativeWindow::set_menu_bar(GtkWidget* menu_bar) {
  assert_main_thread("GtkNativeWindow::set_menu_bar");
  if (m_destroyed) return;
  GtkContainer* slot = GTK_CONTAINER(m_menu_slot.get());
  // The old scroller, holding the old bar, is taken out and both references dropped before a new
  // bar goes in; a null menu_bar leaves the slot empty and hidden.
  if (m_menu_scroller) gtk_container_remove(slot, m_menu_scroller.get());
  m_menu_scroller.reset();
  m_menu_bar.reset();
  int height = 0;
  if (menu_bar) {
    m_menu_bar = GObjectPtr<GtkWidget>::ref_sink(menu_bar);
    // The bar sits in a scroller that shows no scroll bar and does not ask for the bar's width,
    // so a window narrower than its menus keeps the width it was given; items past the edge are
    // clipped.
    GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_container_add(GTK_CONTAINER(viewport), menu_bar);
    m_menu_scroller = GObjectPtr<GtkWidget>::ref_sink(gtk_scrolled_window_new(nullptr, nullptr));
    GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(m_menu_scroller.get());
    gtk_scrolled_window_set_policy(scroller, GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
    gtk_scrolled_window_set_shadow_type(scroller, GTK_SHADOW_NONE);
    // Propagating the natural height makes the slot ask for the bar's own height.
    gtk_scrolled_window_set_propagate_natural_width(scroller, TRUE);
    gtk_scrolled_window_set_propagate_natural_height(scroller, TRUE);
    gtk_container_add(GTK_CONTAINER(scroller), viewport);
    gtk_box_pack_start(GTK_BOX(slot), m_menu_scroller.get(), FALSE, FALSE, 0);
    gtk_widget_show_all(m_menu_scroller.get());
    gtk_widget_show(GTK_WIDGET(slot));
    // The slot's natural height is the room the window must make for the bar.
    gtk_widget_get_preferred_height(GTK_WIDGET(slot), nullptr, &height);
  } else {
    gtk_widget_hide(GTK_WIDGET(slot));
  }
  // Same height as before: nothing about the window's size changes.
  if (height == m_menu_height) return;
  m_menu_height = height;
  // Only a mapped window waits for its resize; on_content_allocated then ignores allocations until
  // the content is back at its size.
  m_menu_resize_pending = gtk_widget_get_mapped(GTK_WIDGET(m_window.get()));
  apply_size_limits();
  // Keeps the content at its size, so the whole window grows or shrinks by the change in menu
  // height.
  resize_to_content(m_content_size);
}

void GtkNativeWindow::set_menu(platform::MenuNodePtr menu) {
  assert_main_thread("GtkNativeWindow::set_menu");
  m_menu = std::move(menu);
  // The listener is optional; when set it hears every change, a null menu included.
  if (m_menu_listener) m_menu_listener();
}

void GtkNativeWindow::emit(platform::ShellWindowEvent event) {
  // Each event carries this window's id so the loop can tell windows apart.
  m_events->push(platform::shell_event::WindowEvent{m_id, std::move(event)});
}

void GtkNativeWindow::on_content_allocated(const GtkAllocation& allocation) {
  m_content_allocated = true;
  const LogicalSize size{static_cast<double>(allocation.width),
                         static_cast<double>(allocation.height)};
  // While a menu resize is pending, allocations that differ from the expected content size are
  // dropped; the first that matches ends the wait.
  if (m_menu_resize_pending) {
    // The content shrinks for a moment while the window grows for a new menu bar.
    if (size != m_content_size) return;
    m_menu_resize_pending = false;
  }
  m_content_size = size;
  // Resized is emitted only on a real change, in physical units at the current scale.
  if (size != m_reported_size) {
    m_reported_size = size;
    emit(platform::window_event::Resized{to_physical(size, scale_factor())});
  }
}

void GtkNativeWindow::on_menu_slot_allocated(const GtkAllocation& allocation) {
  // The bar may end up taller or shorter than it asked to be (a theme change, wrapping). GTK
  // allocates at least one pixel, also to a bar that asks for none.
  if (!m_menu_bar) return;
  int natural = 0;
  gtk_widget_get_preferred_height(GTK_WIDGET(m_menu_slot.get()), nullptr, &natural);
  // A bar that asks for no height counts as 0 even though GTK gave it a pixel, so an empty bar
  // adds nothing to the window.
  const int height = natural == 0 ? 0 : allocation.height;
  if (height == m_menu_height) return;
  m_menu_height = height;
  m_menu_resize_pending = true;
  apply_size_limits();
  resize_to_content(m_content_size);
}

void GtkNativeWindow::on_configure() {
  // The window manager answered a resize: what is laid out from now on is what the window got.
  m_menu_resize_pending = false;
  const PhysicalPosition<std::int32_t> position = outer_position();
  // Moved needs an earlier position to compare with, so the first configure only records it.
  if (m_reported_position && *m_reported_position != position) {
    emit(platform::window_event::Moved{position});
  }
  m_reported_position = position;
  // A grabbed cursor stays inside the window where it now is.
  if (m_confinement.active()) (void)m_confinement.confine(gdk_window());
}

void GtkNativeWindow::on_destroyed() {
  // Guarded so that Destroyed is emitted at most once and the cleanup runs once.
  if (m_destroyed) return;
  m_destroyed = true;
  m_confinement.release();
  // Cleared so containing no longer finds this object through the widget.
  g_object_set_data(G_OBJECT(m_window.get()), k_window_key, nullptr);
  emit(platform::window_event::Destroyed{});
}

void GtkNativeWindow::on_realized() {
  // These need a GdkWindow, which exists only from realisation on; blur is on exactly when effects
  // are set.
  x11::set_blur_behind(gdk_window(), m_effects.has_value());
  apply_wm_functions();
  apply_cursor();
  apply_input_shape();
  apply_theme_variant();
}

void GtkNativeWindow::on_theme_setting_changed() {
  if (m_destroyed) return;
  const platform::Theme now = theme();
  // Only a change from the last reported theme is applied and emitted.
  if (now == m_reported_theme) return;
  m_reported_theme = now;
  apply_theme_variant();
  emit(platform::window_event::ThemeChanged{now});
}

gboolean GtkNativeWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  // The runtime decides, and calls `close` when the window is to go.
  static_cast<GtkNativeWindow*>(self)->emit(platform::window_event::CloseRequested{});
  // TRUE stops GTK's default handling, which would destroy the window.
  return TRUE;
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->on_destroyed();
}

gboolean GtkNativeWindow::on_configure_event(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->on_configure();
  // FALSE lets GTK and any other handlers go on with the event.
  return FALSE;
}

gboolean GtkNativeWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->emit(platform::window_event::Focused{true});
  return FALSE;
}

gboolean GtkNativeWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->emit(platform::window_event::Focused{false});
  return FALSE;
}

gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<GtkNativeWindow*>(self);
  // Only fullscreen is taken from the state event; minimised and maximised are read live in flag.
  window->m_flags[F::Fullscreen] = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

gboolean GtkNativeWindow::on_property_notify(GtkWidget* widget, GdkEventProperty* event,
                                             gpointer self) {
  // Above and below as the window manager holds them, also after a user changed them from the
  // frame's menu; GDK's window state leaves both out. While unmapped, the request stands.
  if (!x11::is_wm_state(event->atom) || !gtk_widget_get_mapped(widget)) return FALSE;
  auto* window = static_cast<GtkNativeWindow*>(self);
  if (const auto stacking = x11::stacking(event->window)) {
    window->m_flags[F::AlwaysOnTop] = stacking->above;
    window->m_flags[F::AlwaysOnBottom] = stacking->below;
  }
  return FALSE;
}

gboolean GtkNativeWindow::on_map_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkNativeWindow*>(self);
  // A grab asked for earlier is applied again once the window is on screen.
  if (window->m_flags[F::CursorGrab]) (void)window->m_confinement.confine(window->gdk_window());
  return FALSE;
}

gboolean GtkNativeWindow::on_unmap_event(GtkWidget*, GdkEvent*, gpointer self) {
  // A hidden or minimised window holds no pointer; the grab comes back when it is shown.
  static_cast<GtkNativeWindow*>(self)->m_confinement.release();
  return FALSE;
}

void GtkNativeWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<GtkNativeWindow*>(self);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window->m_window.get()));
  // GTK's scale is an integer; ScaleFactorChanged goes out only when it changed, with the inner
  // size at the new scale.
  if (scale == window->m_reported_scale) return;
  window->m_reported_scale = scale;
  window->emit(
      platform::window_event::ScaleFactorChanged{static_cast<double>(scale), window->inner_size()});
}

void GtkNativeWindow::on_realize(GtkWidget*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->on_realized();
}

void GtkNativeWindow::on_content_size_allocate(GtkWidget*, GdkRectangle* allocation,
                                               gpointer self) {
  static_cast<GtkNativeWindow*>(self)->on_content_allocated(*allocation);
}

void GtkNativeWindow::on_menu_slot_size_allocate(GtkWidget*, GdkRectangle* allocation,
                                                 gpointer self) {
  static_cast<GtkNativeWindow*>(self)->on_menu_slot_allocated(*allocation);
}

gboolean GtkNativeWindow::on_child_position(GtkOverlay* overlay, GtkWidget* child,
                                            GdkRectangle* out, gpointer) {
  const ChildPlacement* placement = ChildPlacement::of(child);
  // FALSE leaves children without a placement to the overlay's own positioning.
  if (!placement) return FALSE;
  // A filling child covers the whole overlay; others get their rounded position and size, a
  // negative size clamped to 0 (a width of -3 gives 0).
  if (placement->fill) {
    out->x = 0;
    out->y = 0;
    out->width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
    out->height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
  } else {
    out->x = round_to_int(placement->position.x);
    out->y = round_to_int(placement->position.y);
    out->width = std::max(0, round_to_int(placement->size.width));
    out->height = std::max(0, round_to_int(placement->size.height));
  }
  // TRUE tells the overlay to use the rectangle in out.
  return TRUE;
}

void GtkNativeWindow::on_theme_setting(GObject*, GParamSpec*, gpointer self) {
  static_cast<GtkNativeWindow*>(self)->on_theme_setting_changed();
}

// Getters.

double GtkNativeWindow::scale_factor() const {
  assert_main_thread("GtkNativeWindow::scale_factor");
  // After destruction the last reported scale is returned; otherwise GTK's value, never below 1.
  if (m_destroyed || !m_window) return static_cast<double>(m_reported_scale);
  return static_cast<double>(std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window.get()))));
}

PhysicalPosition<std::int32_t> GtkNativeWindow::outer_position() const {
  assert_main_thread("GtkNativeWindow::outer_position");
  const double scale = scale_factor();
  if (GdkWindow* window = gdk_window()) {
    GdkRectangle frame{};
    // Frame extents include the window manager's decorations, so this is the outer corner.
    gdk_window_get_frame_extents(window, &frame);
    return to_physical(LogicalPosition{static_cast<double>(frame.x), static_cast<double>(frame.y)},
                       scale);
  }
  // Before realisation a requested position is reported, and with none, the origin.
  if (m_requested_position) return m_requested_position->to_physical(scale);
  return {};
}

PhysicalPosition<std::int32_t> GtkNativeWindow::inner_position() const {
  assert_main_thread("GtkNativeWindow::inner_position");
  const double scale = scale_factor();
  GdkWindow* window = gdk_window();
  if (!window) return outer_position();
  int x = 0;
  int y = 0;
  // Origin of the window's client area, without decorations.
  gdk_window_get_origin(window, &x, &y);
  // The content area sits below the menu bar.
  int content_x = 0;
  int content_y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(m_content.get()), GTK_WIDGET(m_window.get()), 0, 0,
                                   &content_x, &content_y);
  // The content offset is added: a client origin of 100, 50 with a 30 pixel menu bar gives 100, 80
  // in logical pixels before conversion.
  return to_physical(
      LogicalPosition{static_cast<double>(x + content_x), static_cast<double>(y + content_y)},
      scale);
}

PhysicalSize<std::uint32_t> GtkNativeWindow::inner_size() const {
  assert_main_thread("GtkNativeWindow::inner_size");
  return to_physical(content_size(), scale_factor());
}

PhysicalSize<std::uint32_t> GtkNativeWindow::outer_size() const {
  assert_main_thread("GtkNativeWindow::outer_size");
  const double scale = scale_factor();
  if (GdkWindow* window = gdk_window()) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    return to_physical(
        LogicalSize{static_cast<double>(frame.width), static_cast<double>(frame.height)}, scale);
  }
  // Unrealised, the outer size is estimated as content plus menu bar, without decorations.
  return to_physical(LogicalSize{m_content_size.width, m_content_size.height + menu_height()},
                     scale);
}

bool GtkNativeWindow::flag(platform::WindowFlag flag) const {
  assert_main_thread("GtkNativeWindow::flag");
  // What GTK knows is asked; the rest is read back as last set.
  GtkWidget* widget = m_destroyed ? nullptr : GTK_WIDGET(m_window.get());
  switch (flag) {
    case F::Minimized: {
      GdkWindow* window = gdk_window();
      return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    }
    case F::Maximized:
      return widget && gtk_window_is_maximized(m_window.get());
    case F::Decorated:
      return widget && gtk_window_get_decorated(m_window.get());
    case F::Closable:
      return widget && gtk_window_get_deletable(m_window.get());
    case F::Visible:
      return widget && gtk_widget_get_visible(widget);
    case F::Enabled:
      return widget && gtk_widget_get_sensitive(widget);
    // SimpleFullscreen has no state of its own here and mirrors Fullscreen.
    case F::SimpleFullscreen:
      return m_flags[F::Fullscreen];
    default:
      // Any other flag is the value last stored in m_flags.
      return m_flags[flag];
  }
}

bool GtkNativeWindow::is_focused() const {
  assert_main_thread("GtkNativeWindow::is_focused");
  return !m_destroyed && gtk_window_is_active(m_window.get());
}

std::optional<platform::Monitor> GtkNativeWindow::current_monitor() const {
  assert_main_thread("GtkNativeWindow::current_monitor");
  return monitor_of_window(gdk_window());
}

platform::Theme GtkNativeWindow::theme() const {
  assert_main_thread("GtkNativeWindow::theme");
  // What the window shows: GTK 3 draws every window, and WebKit every page, in the one theme.
  return current_theme();
}

}  // namespace arvel::runtime::gtk
