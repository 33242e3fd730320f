#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "runtime/platform/status_item.h"
#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {

// A status item as an application indicator of the desktop's status area (the StatusNotifier
// protocol). Pixels are written to a PNG file that the indicator names, since the protocol carries
// icon names and paths; a new file per change makes hosts that cache by name redraw. The indicator
// shows the title as its label, and its menu on a click as the host decides: this desktop reports
// no pointer events for indicators, so none are raised.
class GtkStatusItem final : public platform::NativeStatusItem {
 public:
  // Builds the (floating) GtkMenu shown for a menu tree; it follows the model while it lives.
  using MenuBuilder = std::function<GtkWidget*(platform::MenuNodePtr)>;

  GtkStatusItem(platform::StatusItemAttributes attributes, platform::StatusItemEventHandler on_event,
                MenuBuilder build_menu);
  ~GtkStatusItem() override;
  GtkStatusItem(const GtkStatusItem&) = delete;
  GtkStatusItem& operator=(const GtkStatusItem&) = delete;

  [[nodiscard]] const platform::StatusItemAttributes& attributes() const override;
  void set_icon(std::optional<platform::RgbaImage> icon) override;
  void set_menu(platform::MenuNodePtr menu) override;
  void set_tooltip(std::optional<std::string> tooltip) override;
  void set_title(std::optional<std::string> title) override;
  void set_visible(bool visible) override;
  void set_temp_dir_path(std::optional<std::string> path) override;
  void set_icon_as_template(bool as_template) override;
  void set_menu_on_left_click(bool on_left) override;

  // The indicator, for tests.
  [[nodiscard]] AppIndicator* indicator() const { return m_indicator.get(); }
  // The file the current icon was written to, empty when there is none.
  [[nodiscard]] const std::string& icon_file() const { return m_icon_file; }

 private:
  void apply_icon();
  void apply_menu();
  void remove_icon_file();

  platform::StatusItemAttributes m_attributes;
  platform::StatusItemEventHandler m_on_event;
  MenuBuilder m_build_menu;
  GObjectPtr<AppIndicator> m_indicator;
  GObjectPtr<GtkWidget> m_menu_widget;
  std::string m_icon_file;
  std::uint64_t m_icon_generation = 0;
};

}  // namespace arvel::runtime::gtk
