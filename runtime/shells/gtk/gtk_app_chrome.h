#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "runtime/platform/app_chrome.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/gtk_menu_presenter.h"

namespace arvel::runtime::gtk {

// The application's chrome on GTK: hiding and showing its windows, the theme preference, the menu
// bars and context menus, and status items. The dock and badge are the base's kept state.
class GtkAppChrome final : public platform::AppChrome {
 public:
  GtkAppChrome();
  ~GtkAppChrome() override;
  GtkAppChrome(const GtkAppChrome&) = delete;
  GtkAppChrome& operator=(const GtkAppChrome&) = delete;

  void show_application() override;
  void hide_application() override;
  void set_theme(std::optional<platform::Theme> theme) override;

  void set_menu_handlers(platform::MenuHandlers handlers) override;
  void set_application_menu(platform::MenuNodePtr menu) override;
  void popup_menu(platform::NativeWindow& window, platform::MenuNodePtr menu,
                  std::optional<PhysicalPosition<double>> position) override;

  // Defined with the status item (gtk_status_item.cpp).
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeStatusItem>, std::string>
  create_status_item(platform::StatusItemAttributes attributes,
                     platform::StatusItemEventHandler on_event) override;

  // What presents the menus: menu bars, popups, and menus of other owners (status items).
  [[nodiscard]] const std::shared_ptr<GtkMenuPresenter>& menus() const { return m_menus; }

 private:
  // Watches the menu model for as long as the chrome lives.
  std::shared_ptr<GtkMenuPresenter> m_menus;
  // Windows hidden by `hide_application`, shown again by `show_application`.
  std::vector<GObjectPtr<GtkWindow>> m_hidden_windows;
};

}  // namespace arvel::runtime::gtk
