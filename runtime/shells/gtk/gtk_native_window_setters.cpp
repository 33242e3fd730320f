/*
 * Carries out the runtime's requests to change a window: flags, size limits, position, title,
 * icon, cursor, theme, background colour and the start of move or resize drags. set_flag routes
 * each flag to its setter, and many setters record the request in m_flags or another member so it
 * can be read back. Calls that need the native surface go through gdk_window() and do nothing, or
 * return an error status, while it is null. The apply_* helpers rebuild window-system state from
 * the stored members, so they can be run again to restore it. Sizes and positions are converted to
 * logical pixels with the scale factor current at the time of the call.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "runtime/shells/gtk/cursor_names.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/pixbuf.h"
#include "runtime/shells/gtk/theme_preference.h"
#include "runtime/shells/gtk/x11_window.h"
#include "utils/log.h"

// What the runtime changes on a window, and the window-system state applied once it is realised.
namespace arvel::runtime::gtk {
namespace {

using F = platform::WindowFlag;
constexpr const char* k_not_realized = "the window has no native surface yet";

// Each direction maps to exactly one edge; the trailing return is only reached by a value outside
// the enum and falls back to south-east.
GdkWindowEdge edge_of(platform::ResizeDirection direction) {
  using enum platform::ResizeDirection;
  switch (direction) {
    case East:
      return GDK_WINDOW_EDGE_EAST;
    case North:
      return GDK_WINDOW_EDGE_NORTH;
    case NorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case NorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case South:
      return GDK_WINDOW_EDGE_SOUTH;
    case SouthEast:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
    case SouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case West:
      return GDK_WINDOW_EDGE_WEST;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// Returns null when there is no default display or seat; callers turn that into an error status.
GdkDevice* pointer_device() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

std::uint64_t GtkNativeWindow::raw_handle() const {
  return x11::window_id(gdk_window());
}

// Every branch reports success except a failed cursor grab; flags without a window-system effect
// go to the default branch and are only stored.
platform::Status GtkNativeWindow::set_flag(platform::WindowFlag flag, bool on) {
  assert_main_thread("GtkNativeWindow::set_flag");
  switch (flag) {
    case F::Resizable:
      set_resizable(on);
      break;
    case F::Maximizable:
    case F::Minimizable:
      // These have no GTK setter of their own: the flag is stored first because apply_wm_functions
      // reads it back.
      m_flags[flag] = on;
      apply_wm_functions();
      break;
    case F::Closable:
      set_closable(on);
      break;
    case F::Decorated:
      set_decorations(on);
      break;
    case F::Visible:
      set_visible(on);
      break;
    case F::Minimized:
      set_minimized(on);
      break;
    case F::Maximized:
      set_maximized(on);
      break;
    case F::Fullscreen:
    case F::SimpleFullscreen:
      // There are no separate spaces for fullscreen windows here: the same borderless fullscreen.
      set_fullscreen(on);
      break;
    case F::Enabled:
      set_enabled(on);
      break;
    case F::Focusable:
      set_focusable(on);
      break;
    case F::AlwaysOnTop:
      set_always_on_top(on);
      break;
    case F::AlwaysOnBottom:
      set_always_on_bottom(on);
      break;
    case F::VisibleOnAllWorkspaces:
      set_visible_on_all_workspaces(on);
      break;
    case F::SkipTaskbar:
      set_skip_taskbar(on);
      break;
    case F::CursorGrab:
      // The flag is stored only after the grab succeeded, so a failure leaves the previous value
      // to be read back.
      if (auto grabbed = set_cursor_grab(on); !grabbed) return grabbed;
      m_flags[flag] = on;
      break;
    case F::CursorVisible:
      // Stored before apply_cursor, which reads the flag to choose the blank cursor.
      m_flags[flag] = on;
      apply_cursor();
      break;
    case F::IgnoreCursorEvents:
      m_flags[flag] = on;
      // Applied now when realised, otherwise on realisation.
      apply_input_shape();
      break;
    case F::Shadow:
      set_shadow(on);
      break;
    case F::ContentProtected:
      m_flags[flag] = on;
      log::warn(k_log_target,
                "set_content_protected: X11 has no way to keep a window out of "
                "screen captures; the request is kept as state");
      break;
    default:
      m_flags[flag] = on;
      break;
  }
  return {};
}

void GtkNativeWindow::center() {
  assert_main_thread("GtkNativeWindow::center");
  if (m_destroyed) return;
  // Without a monitor the window stays where it is.
  const auto monitor = current_monitor();
  if (!monitor) return;
  const double scale = scale_factor();
  const auto outer = outer_size();
  const auto& area = monitor->work_area;
  // Computed in physical pixels in the monitor's work area: x = area x + (area width - outer
  // width) / 2, e.g. 0 + (1920 - 800) / 2 = 560. The signed casts let a window wider than the area
  // get a negative offset, e.g. (1000 - 1200) / 2 = -100.
  const std::int32_t x =
      area.position.x +
      (static_cast<std::int32_t>(area.size.width) - static_cast<std::int32_t>(outer.width)) / 2;
  const std::int32_t y =
      area.position.y +
      (static_cast<std::int32_t>(area.size.height) - static_cast<std::int32_t>(outer.height)) / 2;
  // Converted to logical because set_outer_position takes a Position and moves the window in
  // logical pixels.
  set_outer_position(Position{to_logical(PhysicalPosition<std::int32_t>{x, y}, scale)});
}

void GtkNativeWindow::request_user_attention(std::optional<platform::UserAttentionType> type) {
  assert_main_thread("GtkNativeWindow::request_user_attention");
  if (m_destroyed) return;
  // Any attention type sets both the urgency hint and the X11 demands-attention state; nullopt
  // clears both, and the kind of attention is not told apart.
  gtk_window_set_urgency_hint(m_window.get(), type ? TRUE : FALSE);
  x11::set_demands_attention(gdk_window(), type.has_value());
}

void GtkNativeWindow::set_enabled(bool enabled) {
  m_flags[F::Enabled] = enabled;
  // The flag is stored even on a destroyed window; an insensitive window takes no input in its
  // widgets.
  if (!m_destroyed) gtk_widget_set_sensitive(GTK_WIDGET(m_window.get()), enabled ? TRUE : FALSE);
}

void GtkNativeWindow::set_resizable(bool resizable) {
  if (m_destroyed) return;
  m_flags[F::Resizable] = resizable;
  apply_size_limits();
  gtk_window_set_resizable(m_window.get(), resizable ? TRUE : FALSE);
  // Resizing is one of the window-manager functions, so the function set is recomputed after the
  // change.
  apply_wm_functions();
}

void GtkNativeWindow::set_closable(bool closable) {
  if (m_destroyed) return;
  // Closability is not kept in m_flags: apply_wm_functions reads it back from GTK, so this call
  // must come before it.
  gtk_window_set_deletable(m_window.get(), closable ? TRUE : FALSE);
  apply_wm_functions();
}

void GtkNativeWindow::set_title(const std::string& title) {
  assert_main_thread("GtkNativeWindow::set_title");
  // Stored before the destroyed check, so title() still answers; a hidden title leaves the header
  // bar's title empty.
  m_title = title;
  if (m_destroyed) return;
  gtk_window_set_title(m_window.get(), title.c_str());
  if (m_title_bar && !m_hidden_title) {
    gtk_header_bar_set_title(GTK_HEADER_BAR(m_title_bar.get()), title.c_str());
  }
}

void GtkNativeWindow::set_maximized(bool maximized) {
  if (m_destroyed) return;
  if (maximized) {
    gtk_window_maximize(m_window.get());
  } else {
    gtk_window_unmaximize(m_window.get());
  }
}

void GtkNativeWindow::set_minimized(bool minimized) {
  if (m_destroyed) return;
  if (minimized) {
    gtk_window_iconify(m_window.get());
  } else {
    gtk_window_deiconify(m_window.get());
  }
}

void GtkNativeWindow::set_visible(bool visible) {
  if (!m_destroyed) gtk_widget_set_visible(GTK_WIDGET(m_window.get()), visible ? TRUE : FALSE);
}

void GtkNativeWindow::set_decorations(bool decorations) {
  if (!m_destroyed) gtk_window_set_decorated(m_window.get(), decorations ? TRUE : FALSE);
}

// Above and below exclude each other: turning one on takes the other away on the desktop too,
// also when the user (not a command) had set it.
void GtkNativeWindow::set_always_on_bottom(bool on_bottom) {
  m_flags[F::AlwaysOnBottom] = on_bottom;
  if (on_bottom) m_flags[F::AlwaysOnTop] = false;
  if (m_destroyed) return;
  if (on_bottom) gtk_window_set_keep_above(m_window.get(), FALSE);
  // Turning this off only clears keep-below and leaves keep-above as it was.
  gtk_window_set_keep_below(m_window.get(), on_bottom ? TRUE : FALSE);
}

void GtkNativeWindow::set_always_on_top(bool on_top) {
  m_flags[F::AlwaysOnTop] = on_top;
  if (on_top) m_flags[F::AlwaysOnBottom] = false;
  if (m_destroyed) return;
  if (on_top) gtk_window_set_keep_below(m_window.get(), FALSE);
  gtk_window_set_keep_above(m_window.get(), on_top ? TRUE : FALSE);
}

void GtkNativeWindow::set_visible_on_all_workspaces(bool visible) {
  m_flags[F::VisibleOnAllWorkspaces] = visible;
  if (m_destroyed) return;
  if (visible) {
    gtk_window_stick(m_window.get());
  } else {
    gtk_window_unstick(m_window.get());
  }
}

void GtkNativeWindow::set_inner_size(const Size& size) {
  assert_main_thread("GtkNativeWindow::set_inner_size");
  const double scale = scale_factor();
  // The request is converted to logical pixels and passed through the stored constraints' clamp
  // before the window is resized.
  resize_to_content(m_constraints.clamp(size.to_logical(scale), scale));
}

void GtkNativeWindow::set_min_inner_size(const std::optional<Size>& size) {
  assert_main_thread("GtkNativeWindow::set_min_inner_size");
  const double scale = scale_factor();
  // Stored in logical pixels with the scale of this call; nullopt clears both the width and the
  // height limit.
  const auto logical = size ? std::optional(size->to_logical(scale)) : std::nullopt;
  m_constraints.min_width = logical ? std::optional(logical->width) : std::nullopt;
  m_constraints.min_height = logical ? std::optional(logical->height) : std::nullopt;
  apply_size_limits();
}

void GtkNativeWindow::set_max_inner_size(const std::optional<Size>& size) {
  assert_main_thread("GtkNativeWindow::set_max_inner_size");
  const double scale = scale_factor();
  const auto logical = size ? std::optional(size->to_logical(scale)) : std::nullopt;
  m_constraints.max_width = logical ? std::optional(logical->width) : std::nullopt;
  m_constraints.max_height = logical ? std::optional(logical->height) : std::nullopt;
  apply_size_limits();
}

void GtkNativeWindow::set_size_constraints(const platform::WindowSizeConstraints& constraints) {
  assert_main_thread("GtkNativeWindow::set_size_constraints");
  const double scale = scale_factor();
  m_constraints = constraints;
  // Physical limits are divided by the scale once, e.g. a minimum width of 1600 at scale 2 becomes
  // 800, and the marker is cleared, so m_constraints always holds logical values.
  if (m_constraints.physical) {
    for (auto* v : {&m_constraints.min_width, &m_constraints.min_height, &m_constraints.max_width,
                    &m_constraints.max_height}) {
      if (*v) **v /= scale;
    }
    m_constraints.physical = false;
  }
  apply_size_limits();
}

void GtkNativeWindow::set_outer_position(const Position& position) {
  assert_main_thread("GtkNativeWindow::set_outer_position");
  // Kept even when the window is destroyed; the move itself uses whole logical pixels, e.g. 100.5
  // rounds to 101.
  m_requested_position = position;
  if (m_destroyed) return;
  const LogicalPosition logical = position.to_logical(scale_factor());
  gtk_window_move(m_window.get(), round_to_int(logical.x), round_to_int(logical.y));
}

void GtkNativeWindow::set_fullscreen(bool fullscreen) {
  if (m_destroyed) return;
  if (fullscreen) {
    gtk_window_fullscreen(m_window.get());
  } else {
    gtk_window_unfullscreen(m_window.get());
  }
}

void GtkNativeWindow::set_focus() {
  assert_main_thread("GtkNativeWindow::set_focus");
  // gtk_window_present also shows and raises the window, not only focusing it.
  if (!m_destroyed) gtk_window_present(m_window.get());
}

void GtkNativeWindow::set_focusable(bool focusable) {
  m_flags[F::Focusable] = focusable;
  if (m_destroyed) return;
  gtk_window_set_accept_focus(m_window.get(), focusable ? TRUE : FALSE);
  // Both hints are set so the window neither takes focus when clicked nor when first shown.
  gtk_window_set_focus_on_map(m_window.get(), focusable ? TRUE : FALSE);
}

void GtkNativeWindow::set_icon(std::optional<platform::RgbaImage> icon) {
  assert_main_thread("GtkNativeWindow::set_icon");
  if (m_destroyed) return;
  // A malformed image clears the icon.
  const auto pixbuf = icon ? pixbuf_from_image(*icon) : GObjectPtr<GdkPixbuf>();
  gtk_window_set_icon(m_window.get(), pixbuf.get());
}

void GtkNativeWindow::set_skip_taskbar(bool skip) {
  m_flags[F::SkipTaskbar] = skip;
  if (m_destroyed) return;
  gtk_window_set_skip_taskbar_hint(m_window.get(), skip ? TRUE : FALSE);
  // The pager hint is set too, so the window also stays out of workspace switchers.
  gtk_window_set_skip_pager_hint(m_window.get(), skip ? TRUE : FALSE);
}

platform::Status GtkNativeWindow::set_cursor_grab(bool grab) {
  if (!grab) {
    // Releasing is done whatever the current confinement state.
    m_confinement.release();
    return {};
  }
  // Confined, not grabbed: the pointer stays inside the window, and other programs keep their
  // input. A window not shown yet is confined when it is mapped.
  GdkWindow* window = gdk_window();
  // An unrealised or unmapped window reports success without confining, and set_flag then stores
  // the flag.
  if (!window || !gtk_widget_get_mapped(GTK_WIDGET(m_window.get()))) return {};
  if (auto failed = m_confinement.confine(window)) {
    return std::unexpected(fmt::format("failed to confine the cursor: {}", *failed));
  }
  return {};
}

void GtkNativeWindow::set_cursor_icon(platform::CursorIcon icon) {
  assert_main_thread("GtkNativeWindow::set_cursor_icon");
  // Stored even while unrealised, so apply_cursor can pick it up once there is a surface.
  m_cursor_icon = icon;
  apply_cursor();
}

platform::Status GtkNativeWindow::set_cursor_position(const Position& position) {
  assert_main_thread("GtkNativeWindow::set_cursor_position");
  GdkWindow* window = gdk_window();
  GdkDevice* pointer = pointer_device();
  // The surface is checked before the pointer, so an unrealised window reports that error first.
  if (!window) return std::unexpected(std::string(k_not_realized));
  if (!pointer) return std::unexpected(std::string("no pointer device"));
  // The position is relative to the content area; the pointer moves in screen coordinates.
  const auto inner = to_logical(inner_position(), scale_factor());
  const auto offset = position.to_logical(scale_factor());
  gdk_device_warp(pointer, gtk_widget_get_screen(GTK_WIDGET(m_window.get())),
                  round_to_int(inner.x + offset.x), round_to_int(inner.y + offset.y));
  return {};
}

void GtkNativeWindow::set_traffic_light_position(const Position& position) {
  assert_main_thread("GtkNativeWindow::set_traffic_light_position");
  m_traffic_light_position = position;
  log::warn(k_log_target,
            "set_traffic_light_position: the window buttons sit where the window manager's or "
            "GTK's title bar theme puts them; the position is kept as state");
}

void GtkNativeWindow::set_theme(std::optional<platform::Theme> theme) {
  assert_main_thread("GtkNativeWindow::set_theme");
  m_theme = theme;
  // The dark preference is the screen's: every window follows, and each reports it.
  log::warn(k_log_target,
            "set_theme: GTK draws every window of the application, and WebKit "
            "every page, in one theme: all windows take it");
  // Applies the preference for the whole application, tells the window manager this window's frame
  // variant, then runs the same handler a theme-setting change would.
  apply_theme_preference(theme);
  apply_theme_variant();
  on_theme_setting_changed();
}

void GtkNativeWindow::set_background_color(std::optional<platform::Rgba> color) {
  assert_main_thread("GtkNativeWindow::set_background_color");
  if (m_destroyed) return;
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(m_window.get()));
  // The previous provider is removed first, so only the latest colour applies; nullopt just clears
  // it.
  if (m_background) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(m_background.get()));
    m_background.reset();
  }
  if (!color) return;
  const std::string css = fmt::format("window {{ background-color: rgba({},{},{},{:.4f}); }}",
                                      color->r, color->g, color->b, color->a / 255.0);
  m_background = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(m_background.get(), css.c_str(), -1, nullptr);
  // Application priority sits below the effects provider at one step higher, so a material's tint
  // wins over this colour.
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(m_background.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

platform::Status GtkNativeWindow::start_dragging() {
  assert_main_thread("GtkNativeWindow::start_dragging");
  GdkDevice* pointer = pointer_device();
  if (!gdk_window()) return std::unexpected(std::string(k_not_realized));
  if (!pointer) return std::unexpected(std::string("no pointer device"));
  int x = 0;
  int y = 0;
  // The pointer's screen position and button 1 stand in for a press event, with the current time
  // because no event is at hand.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(m_window.get(), 1, x, y, GDK_CURRENT_TIME);
  return {};
}

platform::Status GtkNativeWindow::start_resize_dragging(platform::ResizeDirection direction) {
  assert_main_thread("GtkNativeWindow::start_resize_dragging");
  GdkDevice* pointer = pointer_device();
  if (!gdk_window()) return std::unexpected(std::string(k_not_realized));
  if (!pointer) return std::unexpected(std::string("no pointer device"));
  int x = 0;
  int y = 0;
  // Same pointer position and button as start_dragging, with the edge taken from the direction.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_resize_drag(m_window.get(), edge_of(direction), 1, x, y, GDK_CURRENT_TIME);
  return {};
}

void GtkNativeWindow::request_redraw() {
  assert_main_thread("GtkNativeWindow::request_redraw");
  if (!m_destroyed) gtk_widget_queue_draw(GTK_WIDGET(m_window.get()));
}

void GtkNativeWindow::close() {
  assert_main_thread("GtkNativeWindow::close");
  // Destroying the widget ends the window.
  if (!m_destroyed && m_window) gtk_widget_destroy(GTK_WIDGET(m_window.get()));
}

// Window-system state that needs the native surface.

void GtkNativeWindow::apply_wm_functions() {
  // Nothing is set without a native surface.
  GdkWindow* window = gdk_window();
  if (!window) return;
  const bool closable = gtk_window_get_deletable(m_window.get());
  const bool resizable = m_flags[F::Resizable];
  const bool maximizable = m_flags[F::Maximizable];
  const bool minimizable = m_flags[F::Minimizable];
  // GDK_FUNC_ALL is used only when everything is allowed, because combined with other bits it
  // means all except those; otherwise the set is listed, e.g. resizable and closable only give
  // MOVE | RESIZE | CLOSE, and moving is always allowed.
  if (resizable && maximizable && minimizable && closable) {
    gdk_window_set_functions(window, GDK_FUNC_ALL);
    return;
  }
  int functions = GDK_FUNC_MOVE;
  if (resizable) functions |= GDK_FUNC_RESIZE;
  if (minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(window, GdkWMFunction(functions));
}

void GtkNativeWindow::apply_cursor() {
  GdkWindow* window = gdk_window();
  if (!window) return;
  GdkDisplay* display = gdk_window_get_display(window);
  GObjectPtr<GdkCursor> cursor;
  // A hidden cursor takes precedence over any chosen icon.
  if (!m_flags[F::CursorVisible]) {
    cursor = GObjectPtr<GdkCursor>::adopt(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
  } else if (m_cursor_icon != platform::CursorIcon::Default) {
    const std::string name(cursor_name(m_cursor_icon));
    cursor = GObjectPtr<GdkCursor>::adopt(gdk_cursor_new_from_name(display, name.c_str()));
  }
  // No cursor: the parent's, that is the default arrow.
  gdk_window_set_cursor(window, cursor.get());
}

void GtkNativeWindow::apply_input_shape() {
  GdkWindow* window = gdk_window();
  if (!window) return;
  if (m_flags[F::IgnoreCursorEvents]) {
    // An empty input region lets every pointer event through to what lies below.
    const GOwned<cairo_region_t, cairo_region_destroy> empty(cairo_region_create());
    gdk_window_input_shape_combine_region(window, empty.get(), 0, 0);
  } else {
    // A null region restores the default input shape, so the whole window takes pointer events
    // again.
    gdk_window_input_shape_combine_region(window, nullptr, 0, 0);
  }
}

void GtkNativeWindow::apply_theme_variant() {
  GdkWindow* window = gdk_window();
  if (!window) return;
  // Tells the window manager which variant to draw the frame in: the one the content shows.
  x11::set_theme_variant(window, theme() == platform::Theme::Dark ? "dark" : "light");
}

}  // namespace arvel::runtime::gtk
