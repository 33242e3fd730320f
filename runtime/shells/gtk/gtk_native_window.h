#pragma once

#include <gtk/gtk.h>

#include <cmath>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/native_window.h"
#include "runtime/shells/gtk/event_queue.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/signal_connection.h"
#include "runtime/shells/gtk/x11_window.h"

namespace arvel::runtime::gtk {

// A coordinate or size in logical pixels as the toolkit takes it: a whole number, rounded.
inline int round_to_int(double logical) {
  return static_cast<int>(std::lround(logical));
}

// A GTK 3 window. Its child is a vertical box: a slot for a menu bar on top, and below it the
// content area (a `GtkOverlay`) in which the content web view fills the area and child web views
// sit at their bounds. Sizes the runtime asks for and reads are those of the content area, so a
// menu bar added later grows the window instead of shrinking the content.
class GtkNativeWindow final : public platform::NativeWindow {
 public:
  // Builds the window and shows it when `attributes.visible`. Main thread only.
  [[nodiscard]] static std::shared_ptr<GtkNativeWindow> create(
      std::shared_ptr<EventQueue> events, const platform::WindowAttributes& attributes);
  ~GtkNativeWindow() override;

  // The window of ours that `widget` is in, or null.
  [[nodiscard]] static GtkNativeWindow* containing(GtkWidget* widget);

  [[nodiscard]] GtkWindow* gtk_window() const { return m_window.get(); }
  [[nodiscard]] GtkOverlay* content_area() const { return m_content.get(); }
  [[nodiscard]] bool is_destroyed() const { return m_destroyed; }
  [[nodiscard]] const std::shared_ptr<EventQueue>& events() const { return m_events; }
  // The content area's logical size: its allocation once laid out, the size asked for before.
  [[nodiscard]] LogicalSize content_size() const;
  // Puts `menu_bar` (null: nothing) above the content area, replacing what was there. The window
  // grows or shrinks by the bar's height, so that the content keeps its size.
  void set_menu_bar(GtkWidget* menu_bar);
  // The menu bar above the content area, or null.
  [[nodiscard]] GtkWidget* menu_bar() const { return m_menu_bar.get(); }
  // Called after `set_menu`, so that whoever presents the window's menus redraws them.
  void set_menu_listener(std::function<void()> listener) { m_menu_listener = std::move(listener); }

  // NativeWindow.
  [[nodiscard]] platform::NativeWindowId id() const override { return m_id; }
  [[nodiscard]] std::uint64_t raw_handle() const override;
  [[nodiscard]] bool flag(platform::WindowFlag flag) const override;
  platform::Status set_flag(platform::WindowFlag flag, bool on) override;
  [[nodiscard]] double scale_factor() const override;
  [[nodiscard]] PhysicalPosition<std::int32_t> inner_position() const override;
  [[nodiscard]] PhysicalPosition<std::int32_t> outer_position() const override;
  [[nodiscard]] PhysicalSize<std::uint32_t> inner_size() const override;
  [[nodiscard]] PhysicalSize<std::uint32_t> outer_size() const override;
  [[nodiscard]] std::optional<platform::Monitor> current_monitor() const override;
  void set_inner_size(const Size& size) override;
  void set_min_inner_size(const std::optional<Size>& size) override;
  void set_max_inner_size(const std::optional<Size>& size) override;
  void set_size_constraints(const platform::WindowSizeConstraints& constraints) override;
  void set_outer_position(const Position& position) override;
  void center() override;
  [[nodiscard]] std::string title() const override { return m_title; }
  void set_title(const std::string& title) override;
  [[nodiscard]] platform::Theme theme() const override;
  void set_theme(std::optional<platform::Theme> theme) override;
  void set_title_bar_style(platform::TitleBarStyle style) override;
  void set_traffic_light_position(const Position& position) override;
  void set_background_color(std::optional<platform::Rgba> color) override;
  void set_effects(std::optional<platform::WindowEffects> effects) override;
  void set_icon(std::optional<platform::RgbaImage> icon) override;
  void set_menu(platform::MenuNodePtr menu) override;
  [[nodiscard]] platform::MenuNodePtr menu() const override { return m_menu; }
  [[nodiscard]] bool is_focused() const override;
  void set_focus() override;
  void request_user_attention(std::optional<platform::UserAttentionType> type) override;
  void set_cursor_icon(platform::CursorIcon icon) override;
  platform::Status set_cursor_position(const Position& position) override;
  platform::Status start_dragging() override;
  platform::Status start_resize_dragging(platform::ResizeDirection direction) override;
  void request_redraw() override;
  void close() override;

 private:
  GtkNativeWindow(std::shared_ptr<EventQueue> events, platform::NativeWindowId id);
  void build(const platform::WindowAttributes& attributes);

  // The flags with a window-system effect (gtk_native_window_setters.cpp).
  void set_enabled(bool enabled);
  void set_resizable(bool resizable);
  void set_closable(bool closable);
  void set_maximized(bool maximized);
  void set_minimized(bool minimized);
  void set_visible(bool visible);
  void set_decorations(bool decorations);
  void set_always_on_bottom(bool on_bottom);
  void set_always_on_top(bool on_top);
  void set_visible_on_all_workspaces(bool visible);
  void set_fullscreen(bool fullscreen);
  void set_focusable(bool focusable);
  void set_skip_taskbar(bool skip);
  platform::Status set_cursor_grab(bool grab);
  void set_shadow(bool shadow);
  void connect_signals();

  // The look (gtk_native_window_look.cpp).
  [[nodiscard]] bool has_rgba_visual() const;
  // Runs `change` with the native window made again around it, for what GTK fixes when it
  // creates one (the visual, client-side decorations).
  void rebuild_surface(const std::function<void()>& change);
  void use_rgba_visual();
  void apply_effects();
  void apply_title_bar_style();
  void apply_shadow();

  [[nodiscard]] GdkWindow* gdk_window() const;
  [[nodiscard]] int menu_height() const;
  // Asks GTK for a window whose content area is `content` (logical).
  void resize_to_content(LogicalSize content);
  void apply_size_limits();
  void apply_wm_functions();
  void apply_cursor();
  void apply_input_shape();
  void apply_theme_variant();
  void emit(platform::ShellWindowEvent event);

  void on_content_allocated(const GtkAllocation& allocation);
  void on_menu_slot_allocated(const GtkAllocation& allocation);
  void on_configure();
  void on_destroyed();
  void on_realized();
  void on_theme_setting_changed();

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure_event(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_property_notify(GtkWidget*, GdkEventProperty* event, gpointer self);
  static gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_unmap_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_scale_factor(GObject*, GParamSpec*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);
  static void on_content_size_allocate(GtkWidget*, GdkRectangle*, gpointer self);
  static void on_menu_slot_size_allocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean on_child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer);
  static void on_theme_setting(GObject*, GParamSpec*, gpointer self);

  std::shared_ptr<EventQueue> m_events;
  platform::NativeWindowId m_id;

  // Widgets first, so that the signal connections below go before them.
  GObjectPtr<GtkWindow> m_window;
  GObjectPtr<GtkBox> m_menu_slot;
  GObjectPtr<GtkOverlay> m_content;
  GObjectPtr<GtkWidget> m_menu_bar;
  GObjectPtr<GtkWidget> m_menu_scroller;  // holds the menu bar inside the slot
  GObjectPtr<GtkCssProvider> m_background;
  GObjectPtr<GtkCssProvider> m_effects_style;
  // The title bar GTK draws for the transparent and overlay styles.
  GObjectPtr<GtkWidget> m_title_bar;
  std::vector<SignalConnection> m_connections;

  bool m_destroyed = false;
  std::string m_title;
  // The content size asked for or last laid out, and the last one reported as resized.
  LogicalSize m_content_size;
  LogicalSize m_reported_size;
  bool m_content_allocated = false;
  // Set while the window grows or shrinks for a menu bar: the content's transient sizes then are
  // neither reported nor kept.
  bool m_menu_resize_pending = false;
  int m_menu_height = 0;
  std::optional<PhysicalPosition<std::int32_t>> m_reported_position;
  platform::Theme m_reported_theme = platform::Theme::Light;
  int m_reported_scale = 1;

  platform::WindowSizeConstraints m_constraints;  // logical
  // Each flag as last asked for, or as the window system last reported it (above and below from
  // _NET_WM_STATE); read back for the flags that GTK cannot answer itself.
  platform::WindowFlags m_flags;
  platform::CursorIcon m_cursor_icon = platform::CursorIcon::Default;
  // While the cursor is grabbed and the window shown: barriers around the window's rectangle.
  x11::PointerConfinement m_confinement;
  std::optional<platform::Theme> m_theme;
  platform::TitleBarStyle m_title_bar_style = platform::TitleBarStyle::Visible;
  bool m_hidden_title = false;
  bool m_transparent = false;
  std::optional<platform::WindowEffects> m_effects;
  std::optional<Position> m_traffic_light_position;
  std::optional<Position> m_requested_position;
  platform::MenuNodePtr m_menu;
  std::function<void()> m_menu_listener;
};

}  // namespace arvel::runtime::gtk
