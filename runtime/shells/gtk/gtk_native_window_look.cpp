/*
 * Turns the look settings of a window into GTK and X11 state: a translucent tint for background
 * materials, a GTK-drawn header bar for the transparent and overlay title-bar styles, and the
 * shadow toggle. Rules shared by all windows are installed on the screen once and keyed on style
 * classes, which each window switches on its own widgets. The tint instead gets a provider per
 * window, because its colour and radius differ between windows. Changes GTK only reads when it
 * creates the native window (the RGBA visual, client-side decorations) go through rebuild_surface.
 */
#include <algorithm>

#include <fmt/format.h>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/theme_preference.h"
#include "runtime/shells/gtk/x11_window.h"
#include "utils/log.h"

// How a window looks beyond its content: background materials (effects), the client-side title
// bar of the transparent and overlay title-bar styles, and the shadow.
namespace arvel::runtime::gtk {
namespace {

using F = platform::WindowFlag;
using platform::WindowEffect;

// k_effects_class is spliced into the per-window CSS built in apply_effects, while the other two
// names are spelled out literally in install_look_styles, so renaming either of those must also
// change that CSS text.
constexpr const char* k_effects_class = "arvel-effects";
constexpr const char* k_transparent_title_bar_class = "arvel-transparent-title-bar";
constexpr const char* k_no_shadow_class = "arvel-no-shadow";

// The materials that are dark whatever the theme.
bool is_dark_material(WindowEffect effect) {
  // Checked before the light list in apply_effects, so one dark material makes the tint dark even
  // if a light material is listed too.
  switch (effect) {
    case WindowEffect::Dark:
    case WindowEffect::UltraDark:
    case WindowEffect::HudWindow:
    case WindowEffect::FullScreenUI:
    case WindowEffect::MicaDark:
    case WindowEffect::TabbedDark:
      return true;
    default:
      return false;
  }
}

// The materials that are light whatever the theme.
bool is_light_material(WindowEffect effect) {
  // Only decides the tint when no dark material is listed: a light material then keeps the light
  // tint even under the dark theme.
  switch (effect) {
    case WindowEffect::Light:
    case WindowEffect::MediumLight:
    case WindowEffect::MicaLight:
    case WindowEffect::TabbedLight:
      return true;
    default:
      return false;
  }
}

// The styles of the classes above, shared by every window of the screen.
void install_look_styles() {
  // A process-wide flag rather than one per screen: after the first call the rules stay installed
  // on the default screen and later calls return at once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The screen keeps its own reference to the provider, so releasing this pointer at the end of
  // the scope does not remove the rules.
  const auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(),
                                  "headerbar.arvel-transparent-title-bar {"
                                  " background: transparent; box-shadow: none;"
                                  " border-color: transparent; }"
                                  "window.arvel-no-shadow decoration {"
                                  " box-shadow: none; margin: 0; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                            GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Lets callers pass a computed condition instead of branching between add and remove at every
// site.
void set_class(GtkWidget* widget, const char* name, bool on) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  if (on) {
    gtk_style_context_add_class(style, name);
  } else {
    gtk_style_context_remove_class(style, name);
  }
}

}  // namespace

// Depth 32 is the visual that carries an alpha channel, which the translucent tint and
// transparency need.
bool GtkNativeWindow::has_rgba_visual() const {
  GdkVisual* visual = gtk_widget_get_visual(GTK_WIDGET(m_window.get()));
  return visual && gdk_visual_get_depth(visual) == 32;
}

void GtkNativeWindow::rebuild_surface(const std::function<void()>& change) {
  GtkWidget* widget = GTK_WIDGET(m_window.get());
  // An unrealised window has no native surface yet, so the change is simply picked up when GTK
  // creates one.
  if (!gtk_widget_get_realized(widget)) {
    change();
    return;
  }
  // GTK picks the visual and the decorations when it creates the native window: made again,
  // where it was.
  const bool visible = gtk_widget_get_visible(widget);
  // The position is read before unrealising because the new native window would otherwise be
  // placed anew; gtk_window_move puts it back.
  int x = 0;
  int y = 0;
  gtk_window_get_position(m_window.get(), &x, &y);
  gtk_widget_hide(widget);
  gtk_widget_unrealize(widget);
  change();
  gtk_window_move(m_window.get(), x, y);
  // Shown again only if it was visible, so a hidden window stays hidden after the rebuild.
  if (visible) gtk_widget_show(widget);
}

void GtkNativeWindow::use_rgba_visual() {
  // Returns early when the visual already has alpha, which avoids a rebuild that hides and shows
  // the window.
  if (has_rgba_visual()) return;
  GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(m_window.get())));
  if (!visual) {
    log::warn(k_log_target,
              "the screen has no visual with transparency: window effects and "
              "transparency are drawn opaque");
    return;
  }
  // Set inside rebuild_surface so that the recreated native window is made with the RGBA visual.
  rebuild_surface([&] { gtk_widget_set_visual(GTK_WIDGET(m_window.get()), visual); });
}

void GtkNativeWindow::set_effects(std::optional<platform::WindowEffects> effects) {
  assert_main_thread("GtkNativeWindow::set_effects");
  if (m_destroyed) return;
  m_effects = std::move(effects);
  // An empty list counts as no effects, so the window drops the class, the tint and the blur
  // request instead of tinting with no material.
  if (m_effects && m_effects->effects.empty()) m_effects.reset();
  if (m_effects && m_effects->state) {
    log::warn(k_log_target,
              "set_effects: the effect state is not drawn here: the materials look the same "
              "whether the window is active or not");
  }
  apply_effects();
}

// Starts from scratch on every call: the previous tint provider is removed first, so repeated
// calls never stack tints.
void GtkNativeWindow::apply_effects() {
  GtkWidget* widget = GTK_WIDGET(m_window.get());
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  if (m_effects_style) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(m_effects_style.get()));
    m_effects_style.reset();
  }
  set_class(widget, k_effects_class, m_effects.has_value());
  if (!m_effects) {
    // Without effects, app-paintable follows the window's transparency setting again, and the blur
    // request is turned off.
    gtk_widget_set_app_paintable(widget, m_transparent ? TRUE : FALSE);
    x11::set_blur_behind(gdk_window(), false);
    return;
  }
  // A translucent tint over what lies behind the window, which a compositor blurs.
  use_rgba_visual();
  // Alpha 153 of 255 is 0.6 in the CSS below. Example: a list of only MicaLight under the dark
  // theme keeps this light tint; a list with neither kind follows current_theme(); an explicit
  // colour overrides both.
  platform::Rgba tint{246, 246, 246, 153};
  const auto& list = m_effects->effects;
  const bool dark =
      std::ranges::any_of(list, is_dark_material) ||
      (!std::ranges::any_of(list, is_light_material) && current_theme() == platform::Theme::Dark);
  if (dark) tint = {32, 32, 32, 153};
  if (m_effects->color) tint = *m_effects->color;
  // A negative radius becomes 0px; the alpha is written with four decimals, for example 153
  // becomes 0.6000.
  const std::string css =
      fmt::format("window.{} {{ background-color: rgba({},{},{},{:.4f}); border-radius: {}px; }}",
                  k_effects_class, tint.r, tint.g, tint.b, tint.a / 255.0,
                  std::max(0.0, m_effects->radius.value_or(0.0)));
  m_effects_style = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(m_effects_style.get(), css.c_str(), -1, nullptr);
  // Above the background colour's provider: the material is the background.
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(m_effects_style.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  // App-paintable is turned off so that GTK paints the CSS background, which is where the tint is
  // drawn.
  gtk_widget_set_app_paintable(widget, FALSE);
  x11::set_blur_behind(gdk_window(), true);
}

void GtkNativeWindow::set_title_bar_style(platform::TitleBarStyle style) {
  assert_main_thread("GtkNativeWindow::set_title_bar_style");
  // Asking for the current style again returns early, so no rebuild hides and re-shows the window.
  if (m_destroyed || style == m_title_bar_style) return;
  m_title_bar_style = style;
  // Inside rebuild_surface because GTK chooses between server-side and client-side decorations
  // when it creates the native window.
  rebuild_surface([&] { apply_title_bar_style(); });
}

void GtkNativeWindow::apply_title_bar_style() {
  install_look_styles();
  GtkWindow* window = m_window.get();
  // In the overlay style the old bar is a child of the content overlay, so it is taken out there
  // before the reference is dropped; in the transparent style the next gtk_window_set_titlebar
  // replaces it.
  if (m_title_bar) {
    if (GtkWidget* parent = gtk_widget_get_parent(m_title_bar.get());
        parent == GTK_WIDGET(m_content.get())) {
      gtk_container_remove(GTK_CONTAINER(m_content.get()), m_title_bar.get());
    }
    m_title_bar.reset();
  }
  if (m_title_bar_style == platform::TitleBarStyle::Visible) {
    // The window manager's title bar.
    gtk_window_set_titlebar(window, nullptr);
    apply_shadow();
    return;
  }
  // A title bar GTK draws itself, with the window's buttons.
  m_title_bar = GObjectPtr<GtkWidget>::ref_sink(gtk_header_bar_new());
  GtkHeaderBar* bar = GTK_HEADER_BAR(m_title_bar.get());
  gtk_header_bar_set_show_close_button(bar, TRUE);
  gtk_header_bar_set_title(bar, m_hidden_title ? "" : m_title.c_str());
  set_class(m_title_bar.get(), k_transparent_title_bar_class, true);
  gtk_widget_show(m_title_bar.get());
  if (m_title_bar_style == platform::TitleBarStyle::Transparent) {
    gtk_window_set_titlebar(window, m_title_bar.get());
  } else {
    // Overlay: the content reaches the window's top edge and the bar floats over it. The
    // window keeps client-side decorations through an empty title bar that takes no room.
    GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_window_set_titlebar(window, empty);
    // Aligned to the top so the bar does not stretch over the whole overlay and the content shows
    // below it.
    gtk_widget_set_valign(m_title_bar.get(), GTK_ALIGN_START);
    gtk_overlay_add_overlay(m_content.get(), m_title_bar.get());
  }
  apply_shadow();
}

void GtkNativeWindow::apply_shadow() {
  // The class only goes on for client-side styles with the shadow off, e.g. Overlay with Shadow
  // off gets it, while Visible with Shadow off does not, since the window manager draws that
  // shadow.
  const bool client_side = m_title_bar_style != platform::TitleBarStyle::Visible;
  set_class(GTK_WIDGET(m_window.get()), k_no_shadow_class, client_side && !m_flags[F::Shadow]);
}

void GtkNativeWindow::set_shadow(bool shadow) {
  // Stored before the destroyed check, so the flag still reads back what was asked.
  m_flags[F::Shadow] = shadow;
  if (m_destroyed) return;
  apply_shadow();
  if (m_title_bar_style == platform::TitleBarStyle::Visible && !shadow) {
    log::warn(k_log_target,
              "set_shadow: the window manager draws the shadow of a window with its title bar; "
              "the request is kept as state");
  }
}

}  // namespace arvel::runtime::gtk
