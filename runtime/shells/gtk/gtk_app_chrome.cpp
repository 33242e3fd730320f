/*
 * Forwards the platform chrome calls to GTK. Badge and progress go both to the base class's kept
 * state and to the launcher entry. Menus go to one presenter, which stays registered as the
 * platform menu observer for the chrome's lifetime. Hiding keeps references to the windows it
 * minimised, so that showing restores only those. Every public call first asserts it runs on the
 * main thread.
 */
#include "runtime/shells/gtk/gtk_app_chrome.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/theme_preference.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {

GtkAppChrome::GtkAppChrome() : m_launcher(std::make_shared<LauncherEntry>()) {
  assert_main_thread("GtkAppChrome");
  // The hide callback captures `this`. The window callback holds the launcher only weakly, so a
  // window reported after the launcher is gone is simply not watched.
  m_menus = std::make_shared<GtkMenuPresenter>(
      [this] { hide_application(); },
      [launcher = std::weak_ptr<LauncherEntry>(m_launcher)](GtkWindow* window) {
        if (auto entry = launcher.lock()) entry->watch_window(window);
      });
  platform::set_menu_observer(m_menus.get());
}

GtkAppChrome::~GtkAppChrome() {
  // Unregisters before the members are destroyed, so the observer pointer never outlives
  // `m_menus`.
  platform::set_menu_observer(nullptr);
}

void GtkAppChrome::set_application_id(const std::string& id) {
  assert_main_thread("GtkAppChrome::set_application_id");
  // An empty id leaves the launcher's desktop id unchanged.
  if (!id.empty()) m_launcher->set_desktop_id(id);
}

void GtkAppChrome::show_application() {
  assert_main_thread("GtkAppChrome::show_application");
  // The list is taken and emptied first, so a second show does nothing until hide runs again.
  for (const auto& window : std::exchange(m_hidden_windows, {})) {
    gtk_window_deiconify(window.get());
    gtk_window_present(window.get());
  }
}

void GtkAppChrome::hide_application() {
  assert_main_thread("GtkAppChrome::hide_application");
  // Minimised rather than unmapped: an unmapped window leaves the taskbar too, and nothing on
  // the desktop would bring it back. The list is ours; the windows in it are not.
  const GOwned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    // Only visible normal toplevels that are not already minimised are taken, so a window the user
    // minimised themselves is not restored by a later show.
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED)) continue;
    // Without this check, hiding twice without a show in between would list a window twice.
    const bool known = std::any_of(m_hidden_windows.begin(), m_hidden_windows.end(),
                                   [window](const auto& hidden) { return hidden.get() == window; });
    if (!known) m_hidden_windows.push_back(GObjectPtr<GtkWindow>::ref(window));
    gtk_window_iconify(window);
  }
}

void GtkAppChrome::set_dock_visibility(bool visible) {
  assert_main_thread("GtkAppChrome::set_dock_visibility");
  AppChrome::set_dock_visibility(visible);
  if (!visible) {
    log::warn(k_log_target,
              "set_dock_visibility: the desktop's taskbar shows the application's windows, not an "
              "icon of its own; nothing is hidden");
  }
}

void GtkAppChrome::set_badge_count(std::optional<std::int64_t> count) {
  assert_main_thread("GtkAppChrome::set_badge_count");
  AppChrome::set_badge_count(count);
  // No count clears the badge: nullopt is passed as (0, false).
  m_launcher->set_badge(count.value_or(0), count.has_value());
}

void GtkAppChrome::set_badge_label(std::optional<std::string> label) {
  assert_main_thread("GtkAppChrome::set_badge_label");
  AppChrome::set_badge_label(label);
  if (!label) {
    m_launcher->set_badge(0, false);
    return;
  }
  // The launcher entry shows a count only: a label that is a decimal number shows as that count.
  std::int64_t count = 0;
  // For example, "42" parses to its end and shows 42. "42a" stops short of `end`, and an empty
  // label is rejected outright. Both fall through to the warning and clear the badge.
  const char* end = label->data() + label->size();
  const auto [rest, error] = std::from_chars(label->data(), end, count);
  if (!label->empty() && error == std::errc() && rest == end) {
    m_launcher->set_badge(count, true);
    return;
  }
  log::warn(k_log_target,
            "set_badge_label: the desktop's launcher entry shows only a number as the badge; the "
            "label \"{}\" is not shown",
            *label);
  m_launcher->set_badge(0, false);
}

void GtkAppChrome::set_progress_bar(platform::ProgressBarStatus status) {
  assert_main_thread("GtkAppChrome::set_progress_bar");
  AppChrome::set_progress_bar(status);
  using State = platform::ProgressBarState;
  // Without an explicit state, any progress value means Normal and no progress means None.
  const State state = status.state.value_or(status.progress ? State::Normal : State::None);
  if (state == State::Indeterminate || state == State::Paused || state == State::Error) {
    log::warn(
        k_log_target,
        "set_progress_bar: the desktop's launcher entry has no indeterminate, paused or error "
        "look; the progress shows as normal progress");
  }
  // The value is clamped to 100 and then scaled to 0..1, so progress 250 gives 1.0 and 37 gives
  // 0.37. The bar shows for every state except None.
  const double progress =
      static_cast<double>(std::min<std::uint64_t>(status.progress.value_or(0), 100)) / 100.0;
  m_launcher->set_progress(progress, state != State::None);
}

void GtkAppChrome::set_theme(std::optional<platform::Theme> theme) {
  assert_main_thread("GtkAppChrome::set_theme");
  apply_theme_preference(theme);
}

void GtkAppChrome::set_menu_handlers(platform::MenuHandlers handlers) {
  assert_main_thread("GtkAppChrome::set_menu_handlers");
  m_menus->set_handlers(std::move(handlers));
}

void GtkAppChrome::set_application_menu(platform::MenuNodePtr menu) {
  assert_main_thread("GtkAppChrome::set_application_menu");
  m_menus->set_application_menu(std::move(menu));
}

void GtkAppChrome::popup_menu(platform::NativeWindow& window, platform::MenuNodePtr menu,
                              std::optional<PhysicalPosition<double>> position) {
  assert_main_thread("GtkAppChrome::popup_menu");
  // Only a GTK window can anchor a popup, so any other window type returns without showing a menu.
  auto* gtk_window = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtk_window) return;
  m_menus->popup(*gtk_window, std::move(menu), position);
}

}  // namespace arvel::runtime::gtk
