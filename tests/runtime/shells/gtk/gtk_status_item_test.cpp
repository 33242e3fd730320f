// Status items of the GTK shell: an application indicator whose icon is written as a PNG file,
// whose label, status and menu follow the item's attributes, and which leaves no file behind.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <string>

#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/gtk_status_item.h"
#include "shell_fixture.h"

namespace arvel::runtime::gtk::testing {
namespace {

namespace fs = std::filesystem;
using platform::MenuNode;
using platform::MenuNodeKind;

TEST_F(ShellFixture, StatusItemShowsItsIconLabelAndMenuAndCleansUp) {
  const fs::path directory = fs::temp_directory_path() / ("arvel-tray-" + std::to_string(::getpid()));
  platform::StatusItemAttributes attributes;
  attributes.id = "main tray";
  attributes.icon = platform::RgbaImage{std::vector<std::uint8_t>(2 * 3 * 4, 200), 2, 3};
  attributes.title = "Mendrix";
  attributes.temp_dir_path = directory.string();
  auto menu = MenuNode::create(MenuNodeKind::Menu);
  auto item = MenuNode::create(MenuNodeKind::Normal, "quit-now");
  item->set_text("Quit now");
  ASSERT_TRUE(menu->append(item));
  attributes.menu = menu;

  auto created = shell->chrome().create_status_item(attributes, nullptr);
  ASSERT_TRUE(created) << created.error();
  auto* status = dynamic_cast<GtkStatusItem*>(created->get());
  ASSERT_NE(status, nullptr);
  AppIndicator* indicator = status->indicator();
  EXPECT_EQ(app_indicator_get_status(indicator), APP_INDICATOR_STATUS_ACTIVE);
  EXPECT_STREQ(app_indicator_get_label(indicator), "Mendrix");

  // The pixels as a PNG the indicator names, in the directory asked for.
  const std::string first_file = status->icon_file();
  ASSERT_FALSE(first_file.empty());
  EXPECT_EQ(fs::path(first_file).parent_path(), directory);
  EXPECT_STREQ(app_indicator_get_icon(indicator), first_file.c_str());
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(first_file.c_str(), nullptr));
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf.get()), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf.get()), 3);

  // The menu follows the model.
  GtkMenu* shown = app_indicator_get_menu(indicator);
  ASSERT_NE(shown, nullptr);
  GList* children = gtk_container_get_children(GTK_CONTAINER(shown));
  EXPECT_EQ(g_list_length(children), 1u);
  g_list_free(children);

  // A new icon is a new file; the old one is gone.
  (*created)->set_icon(platform::RgbaImage{std::vector<std::uint8_t>(4, 0), 1, 1});
  EXPECT_FALSE(fs::exists(first_file));
  EXPECT_NE(status->icon_file(), first_file);
  EXPECT_TRUE(fs::exists(status->icon_file()));

  (*created)->set_visible(false);
  EXPECT_EQ(app_indicator_get_status(indicator), APP_INDICATOR_STATUS_PASSIVE);
  (*created)->set_title(std::nullopt);
  EXPECT_STREQ(app_indicator_get_label(indicator) ? app_indicator_get_label(indicator) : "", "");

  const std::string last_file = status->icon_file();
  created->reset();
  EXPECT_FALSE(fs::exists(last_file));
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
