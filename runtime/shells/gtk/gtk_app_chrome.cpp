#include "runtime/shells/gtk/gtk_app_chrome.h"

#include <utility>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/theme_preference.h"

namespace arvel::runtime::gtk {

GtkAppChrome::GtkAppChrome() {
  assert_main_thread("GtkAppChrome");
  m_menus = std::make_shared<GtkMenuPresenter>([this] { hide_application(); });
  platform::set_menu_observer(m_menus.get());
}

GtkAppChrome::~GtkAppChrome() {
  platform::set_menu_observer(nullptr);
}

void GtkAppChrome::show_application() {
  assert_main_thread("GtkAppChrome::show_application");
  for (const auto& window : std::exchange(m_hidden_windows, {})) {
    gtk_widget_show(GTK_WIDGET(window.get()));
  }
}

void GtkAppChrome::hide_application() {
  assert_main_thread("GtkAppChrome::hide_application");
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
  auto* gtk_window = dynamic_cast<GtkNativeWindow*>(&window);
  if (!gtk_window) return;
  m_menus->popup(*gtk_window, std::move(menu), position);
}

}  // namespace arvel::runtime::gtk
