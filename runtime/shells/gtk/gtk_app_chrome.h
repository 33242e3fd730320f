#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "runtime/platform/app_chrome.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/gtk_menu_presenter.h"
#include "runtime/shells/gtk/launcher_entry.h"

namespace arvel::runtime::gtk {

// The application's chrome on GTK: hiding and showing its windows, the theme preference, the menu
// bars and context menus, status items, and the badge and progress the desktop's docks and task
// managers show (the launcher entry).
class GtkAppChrome final : public platform::AppChrome {
 public:
  GtkAppChrome();
  ~GtkAppChrome() override;
  GtkAppChrome(const GtkAppChrome&) = delete;
  GtkAppChrome& operator=(const GtkAppChrome&) = delete;

  void set_application_id(const std::string& id) override;
  // Hiding minimises every shown window to the taskbar, from where the user brings it back;
  // showing restores exactly the windows hiding minimised.
  void show_application() override;
  void hide_application() override;
  void set_theme(std::optional<platform::Theme> theme) override;

  // This desktop's taskbar shows windows, not applications: the dock icon cannot be hidden
  // apart from them, so hiding it is kept and warned about.
  void set_dock_visibility(bool visible) override;
  // The badge and progress go to the launcher entry as well as to the base's kept state.
  void set_badge_count(std::optional<std::int64_t> count) override;
  void set_badge_label(std::optional<std::string> label) override;
  void set_progress_bar(platform::ProgressBarStatus status) override;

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
  // Windows minimised by `hide_application`, restored by `show_application`.
  std::vector<GObjectPtr<GtkWindow>> m_hidden_windows;
  std::shared_ptr<LauncherEntry> m_launcher;
};

}  // namespace arvel::runtime::gtk
