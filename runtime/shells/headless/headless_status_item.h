#pragma once

#include <memory>

#include "runtime/platform/status_item.h"
#include "runtime/shells/headless/headless_desktop.h"

namespace arvel::runtime::headless {

// A status item of the headless shell: it keeps what it would show for tests to read and lets a
// test raise the pointer events the user would.
class HeadlessStatusItem final : public platform::NativeStatusItem {
 public:
  HeadlessStatusItem(std::shared_ptr<HeadlessDesktop> desktop,
                     platform::StatusItemAttributes attributes,
                     platform::StatusItemEventHandler on_event);

  [[nodiscard]] const platform::StatusItemAttributes& attributes() const override;
  void set_icon(std::optional<platform::RgbaImage> icon) override;
  void set_menu(platform::MenuNodePtr menu) override;
  void set_tooltip(std::optional<std::string> tooltip) override;
  void set_title(std::optional<std::string> title) override;
  void set_visible(bool visible) override;
  void set_temp_dir_path(std::optional<std::string> path) override;
  void set_icon_as_template(bool as_template) override;
  void set_menu_on_left_click(bool on_left) override;

  // A pointer event as the user makes it. A left button press on an item that shows its menu on
  // a left click pops the menu up (`menu_shown` counts it) as well as reporting the event.
  void raise(platform::StatusItemEvent event);
  [[nodiscard]] int menu_shown() const { return m_menu_shown; }

 private:
  std::shared_ptr<HeadlessDesktop> m_desktop;
  platform::StatusItemAttributes m_attributes;
  platform::StatusItemEventHandler m_on_event;
  int m_menu_shown = 0;
};

}  // namespace arvel::runtime::headless
