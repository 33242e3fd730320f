/*
 * Keeps a status item's attributes in memory instead of showing them. Each setter checks that it
 * runs on the desktop's main thread, then overwrites one field of the stored attributes, and the
 * getter returns that same stored copy. Tests drive user input through raise, which counts menu
 * pop-ups and passes the event to the handler given at construction.
 */
#include "runtime/shells/headless/headless_status_item.h"

namespace arvel::runtime::headless {

HeadlessStatusItem::HeadlessStatusItem(std::shared_ptr<HeadlessDesktop> desktop,
                                       platform::StatusItemAttributes attributes,
                                       platform::StatusItemEventHandler on_event)
    : m_desktop(std::move(desktop)),
      m_attributes(std::move(attributes)),
      m_on_event(std::move(on_event)) {}

const platform::StatusItemAttributes& HeadlessStatusItem::attributes() const {
  m_desktop->assert_main_thread();
  return m_attributes;
}

void HeadlessStatusItem::set_icon(std::optional<platform::RgbaImage> icon) {
  m_desktop->assert_main_thread();
  m_attributes.icon = std::move(icon);
}
void HeadlessStatusItem::set_menu(platform::MenuNodePtr menu) {
  m_desktop->assert_main_thread();
  m_attributes.menu = std::move(menu);
}
void HeadlessStatusItem::set_tooltip(std::optional<std::string> tooltip) {
  m_desktop->assert_main_thread();
  m_attributes.tooltip = std::move(tooltip);
}
void HeadlessStatusItem::set_title(std::optional<std::string> title) {
  m_desktop->assert_main_thread();
  m_attributes.title = std::move(title);
}
void HeadlessStatusItem::set_visible(bool visible) {
  m_desktop->assert_main_thread();
  m_attributes.visible = visible;
}
void HeadlessStatusItem::set_temp_dir_path(std::optional<std::string> path) {
  m_desktop->assert_main_thread();
  m_attributes.temp_dir_path = std::move(path);
}
void HeadlessStatusItem::set_icon_as_template(bool as_template) {
  m_desktop->assert_main_thread();
  m_attributes.icon_as_template = as_template;
}
void HeadlessStatusItem::set_menu_on_left_click(bool on_left) {
  m_desktop->assert_main_thread();
  m_attributes.menu_on_left_click = on_left;
}

void HeadlessStatusItem::raise(platform::StatusItemEvent event) {
  m_desktop->assert_main_thread();
  using E = platform::StatusItemEvent;
  // Only a left-button press counts, not its release, and only when a menu is set and
  // menu_on_left_click is on; any other event is reported without touching the count.
  if (event.kind == E::Kind::Click && event.button == E::Button::Left &&
      event.button_state == E::ButtonState::Down && m_attributes.menu &&
      m_attributes.menu_on_left_click) {
    ++m_menu_shown;
  }
  // Whatever id the caller put in the event is replaced by this item's own id before the handler
  // sees it.
  event.id = m_attributes.id;
  // With an empty handler the event is dropped, but the menu count above has already been taken.
  if (m_on_event) m_on_event(std::move(event));
}

}  // namespace arvel::runtime::headless
