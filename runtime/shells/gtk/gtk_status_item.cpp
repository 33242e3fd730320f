#include "runtime/shells/gtk/gtk_status_item.h"

#include <unistd.h>

#include <filesystem>

#include "runtime/shells/gtk/gtk_app_chrome.h"
#include "runtime/shells/gtk/gtk_menu_presenter.h"
#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {
namespace {

std::string icon_directory(const platform::StatusItemAttributes& attributes) {
  if (attributes.temp_dir_path && !attributes.temp_dir_path->empty()) {
    return *attributes.temp_dir_path;
  }
  return (std::filesystem::path(g_get_user_runtime_dir()) /
          ("arvel-status-items-" + std::to_string(::getpid())))
      .string();
}

// Every character that is not safe in a file name becomes "_".
std::string file_safe(const std::string& id) {
  std::string out;
  for (unsigned char c : id) out += (std::isalnum(c) || c == '-') ? static_cast<char>(c) : '_';
  return out;
}

}  // namespace

GtkStatusItem::GtkStatusItem(platform::StatusItemAttributes attributes,
                             platform::StatusItemEventHandler on_event, MenuBuilder build_menu)
    : m_attributes(std::move(attributes)),
      m_on_event(std::move(on_event)),
      m_build_menu(std::move(build_menu)) {
  assert_main_thread("GtkStatusItem");
  m_indicator = GObjectPtr<AppIndicator>::adopt(app_indicator_new(
      ("arvel-" + std::to_string(::getpid()) + "-" + file_safe(m_attributes.id)).c_str(), "",
      APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  apply_icon();
  apply_menu();
  if (m_attributes.title) app_indicator_set_label(m_indicator.get(), m_attributes.title->c_str(), "");
  if (m_attributes.tooltip) app_indicator_set_title(m_indicator.get(), m_attributes.tooltip->c_str());
  set_visible(m_attributes.visible);
}

GtkStatusItem::~GtkStatusItem() {
  if (m_indicator) app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_PASSIVE);
  remove_icon_file();
}

const platform::StatusItemAttributes& GtkStatusItem::attributes() const { return m_attributes; }

void GtkStatusItem::set_icon(std::optional<platform::RgbaImage> icon) {
  assert_main_thread("GtkStatusItem::set_icon");
  m_attributes.icon = std::move(icon);
  apply_icon();
}

void GtkStatusItem::set_menu(platform::MenuNodePtr menu) {
  assert_main_thread("GtkStatusItem::set_menu");
  m_attributes.menu = std::move(menu);
  apply_menu();
}

void GtkStatusItem::set_tooltip(std::optional<std::string> tooltip) {
  assert_main_thread("GtkStatusItem::set_tooltip");
  m_attributes.tooltip = std::move(tooltip);
  // Indicators have no tooltip of their own; the title the host may show on hover stands in.
  app_indicator_set_title(m_indicator.get(),
                          m_attributes.tooltip ? m_attributes.tooltip->c_str() : nullptr);
}

void GtkStatusItem::set_title(std::optional<std::string> title) {
  assert_main_thread("GtkStatusItem::set_title");
  m_attributes.title = std::move(title);
  app_indicator_set_label(m_indicator.get(), m_attributes.title ? m_attributes.title->c_str() : "",
                          "");
}

void GtkStatusItem::set_visible(bool visible) {
  assert_main_thread("GtkStatusItem::set_visible");
  m_attributes.visible = visible;
  app_indicator_set_status(m_indicator.get(),
                           visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

void GtkStatusItem::set_temp_dir_path(std::optional<std::string> path) {
  assert_main_thread("GtkStatusItem::set_temp_dir_path");
  m_attributes.temp_dir_path = std::move(path);
  apply_icon();
}

void GtkStatusItem::set_icon_as_template(bool as_template) {
  // Template rendering follows the menu bar's appearance on the product's home platform; status
  // areas here draw icons as given.
  m_attributes.icon_as_template = as_template;
}

void GtkStatusItem::set_menu_on_left_click(bool on_left) {
  // The indicator host opens the menu on a click whatever this flag says.
  m_attributes.menu_on_left_click = on_left;
}

void GtkStatusItem::apply_icon() {
  remove_icon_file();
  const auto& icon = m_attributes.icon;
  if (!icon || icon->width == 0 || icon->height == 0 ||
      icon->rgba.size() != std::size_t{icon->width} * icon->height * 4) {
    app_indicator_set_icon_full(m_indicator.get(), "", "");
    return;
  }
  const std::string directory = icon_directory(m_attributes);
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  const std::string file = (std::filesystem::path(directory) /
                            (file_safe(m_attributes.id) + "-" +
                             std::to_string(++m_icon_generation) + ".png"))
                               .string();
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
      static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr));
  if (!pixbuf || !gdk_pixbuf_save(pixbuf.get(), file.c_str(), "png", nullptr, nullptr)) {
    app_indicator_set_icon_full(m_indicator.get(), "", "");
    return;
  }
  m_icon_file = file;
  app_indicator_set_icon_full(m_indicator.get(), m_icon_file.c_str(),
                              m_attributes.tooltip ? m_attributes.tooltip->c_str() : "");
}

void GtkStatusItem::apply_menu() {
  // An indicator is shown only with a menu; an item without one gets an empty menu.
  GtkWidget* menu = m_attributes.menu && m_build_menu ? m_build_menu(m_attributes.menu) : gtk_menu_new();
  m_menu_widget = GObjectPtr<GtkWidget>::ref_sink(menu);
  app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu_widget.get()));
}

void GtkStatusItem::remove_icon_file() {
  if (m_icon_file.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(m_icon_file, ignored);
  m_icon_file.clear();
}

std::expected<std::shared_ptr<platform::NativeStatusItem>, std::string>
GtkAppChrome::create_status_item(platform::StatusItemAttributes attributes,
                                 platform::StatusItemEventHandler on_event) {
  assert_main_thread("GtkAppChrome::create_status_item");
  return std::make_shared<GtkStatusItem>(
      std::move(attributes), std::move(on_event),
      [menus = std::weak_ptr<GtkMenuPresenter>(m_menus)](platform::MenuNodePtr menu) -> GtkWidget* {
        auto presenter = menus.lock();
        return presenter ? presenter->build_detached_menu(std::move(menu)) : gtk_menu_new();
      });
}

}  // namespace arvel::runtime::gtk
