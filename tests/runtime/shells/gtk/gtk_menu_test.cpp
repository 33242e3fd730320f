// Menus of the GTK shell: a menu bar per window from the application menu or the window's own,
// kept up to date with the model; activation of items, accelerators and popup menus; the editing
// items proven in the real web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/shells/gtk/gtk_app_chrome.h"
#include "runtime/shells/gtk/gtk_native_webview.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/menu_widgets.h"
#include "shell_fixture.h"

namespace arvel::runtime::gtk::testing {
namespace {

using platform::Accelerator;
using platform::MenuNode;
using platform::MenuNodeKind;
using platform::MenuNodePtr;
using platform::PredefinedAction;
namespace we = platform::window_event;

// Creates a node of the given kind and id and sets its shown text, which may carry a mnemonic mark
// such as the "&" in "&File".
MenuNodePtr node(MenuNodeKind kind, const std::string& id, const std::string& text) {
  auto n = MenuNode::create(kind, id);
  n->set_text(text);
  return n;
}

// Containers get an empty id. A child that fails to append marks the test failed, but building
// goes on without that child.
MenuNodePtr container(MenuNodeKind kind, const std::string& text,
                      const std::vector<MenuNodePtr>& children) {
  auto n = node(kind, "", text);
  for (const auto& child : children) EXPECT_TRUE(n->append(child).has_value());
  return n;
}

// The root of a menu model: a Menu node with no text, whose children become the bar's or popup's
// top items.
MenuNodePtr menu_of(const std::vector<MenuNodePtr>& children) {
  return container(MenuNodeKind::Menu, "", children);
}

// A titled container; its children become the items of the GTK submenu hung on the item showing
// `text`.
MenuNodePtr submenu(const std::string& text, const std::vector<MenuNodePtr>& children) {
  return container(MenuNodeKind::Submenu, text, children);
}

// Direct children of a GTK container, in order. A null shell gives an empty vector, so callers may
// pass a missing bar or an item's absent submenu.
std::vector<GtkWidget*> items_of(GtkWidget* shell) {
  std::vector<GtkWidget*> out;
  if (!shell) return out;
  // Only the list links are freed on scope exit; the widgets stay owned by their container.
  const GOwned<GList, g_list_free> children(gtk_container_get_children(GTK_CONTAINER(shell)));
  for (GList* link = children.get(); link; link = link->next) out.push_back(GTK_WIDGET(link->data));
  return out;
}

// Returns the item's child when it is a label. Otherwise it looks one level into a container
// child, such as a box holding an image and a label, and takes the first label there. It gives
// null when neither holds.
GtkLabel* label_widget(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (child && GTK_IS_LABEL(child)) return GTK_LABEL(child);
  for (GtkWidget* part :
       child&& GTK_IS_CONTAINER(child) ? items_of(child) : std::vector<GtkWidget*>{}) {
    if (GTK_IS_LABEL(part)) return GTK_LABEL(part);
  }
  return nullptr;
}

// The text an item shows, without its mnemonic mark.
std::string label_of(GtkWidget* item) {
  GtkLabel* label = label_widget(item);
  // An item without a label reads as an empty text, so comparisons fail instead of crashing.
  return label ? gtk_label_get_text(label) : "";
}

// One entry per direct item, separators included, in widget order.
std::vector<std::string> labels_of(GtkWidget* shell) {
  std::vector<std::string> out;
  for (GtkWidget* item : items_of(shell)) out.push_back(label_of(item));
  return out;
}

// The item widget presenting the node with `id`, searched through submenus.
GtkWidget* find_item(GtkWidget* shell, const std::string& id) {
  for (GtkWidget* item : items_of(shell)) {
    // Depth first: the node attached to the widget is matched before its submenu is searched.
    // Items with no submenu pass null, which items_of turns into nothing.
    if (const MenuNode* n = menu_node_of(item); n && n->id() == id) return item;
    if (!GTK_IS_MENU_ITEM(item)) continue;
    if (GtkWidget* found = find_item(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)), id)) {
      return found;
    }
  }
  return nullptr;
}

// Installs menu handlers on the shell's chrome so that every reported activation lands in
// `activated` and every quit request counts in `quits`.
class GtkMenuTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // No shell means no chrome to install handlers on.
    if (!shell) return;
    platform::MenuHandlers handlers;
    handlers.activated = [this](const std::string& id) { activated.push_back(id); };
    handlers.quit = [this] { ++quits; };
    shell->chrome().set_menu_handlers(std::move(handlers));
  }

  // Asks the window system for a window of the given logical inner size. The result is cast to the
  // GTK window type, and the cast gives null for any other type.
  std::shared_ptr<GtkNativeWindow> make_window(double width = 400, double height = 300) {
    platform::WindowAttributes attributes;
    attributes.title = "menus";
    attributes.inner_size = Size{LogicalSize{width, height}};
    auto created = shell->window_system().create_window(attributes);
    EXPECT_TRUE(created.has_value());
    return std::dynamic_pointer_cast<GtkNativeWindow>(*created);
  }

  bool mapped(GtkNativeWindow& window) {
    // Allocation and focus checks need the window mapped, so this pumps the loop until GTK maps it
    // or ten seconds pass.
    return pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window.gtk_window())); }, 10s);
  }

  // Lets the idle turn that follows model changes run.
  void settle() { pump_for(50ms); }

  // Ids in the order the activated handler received them. Tests clear it between cases to check
  // each one alone.
  std::vector<std::string> activated;
  // Counts quit requests only; predefined Quit items raise it without adding to `activated`.
  int quits = 0;
};

TEST_F(GtkMenuTest, ApplicationMenuShowsAsBarInEveryWindowAboveContentAtRequestedSize) {
  // Created before the application menu exists, to show that existing windows gain the bar too,
  // not only new ones.
  auto earlier = make_window(640, 480);
  const auto app_menu = menu_of({submenu("&File", {node(MenuNodeKind::Normal, "open", "Open")}),
                                 submenu("Edit", {}), submenu("View", {})});
  shell->chrome().set_application_menu(app_menu);
  auto later = make_window(640, 480);
  settle();

  for (const auto& window : {earlier, later}) {
    ASSERT_NE(window->menu_bar(), nullptr);
    EXPECT_TRUE(GTK_IS_MENU_BAR(window->menu_bar()));
    // The "&" of "&File" is a mnemonic mark, so the shown text is "File".
    EXPECT_EQ(labels_of(window->menu_bar()), (std::vector<std::string>{"File", "Edit", "View"}));
  }
  EXPECT_NE(earlier->menu_bar(), later->menu_bar()) << "one bar cannot sit in two windows";

  // The bar sits above the content, which keeps the size the window was asked for.
  ASSERT_TRUE(mapped(*later));
  int bar_height = 0;
  // The bar must report more than one pixel of height, so a bar not yet laid out does not pass.
  // The content must keep exactly the requested 640 by 480.
  ASSERT_TRUE(pump_until(
      [&] {
        bar_height = allocation_of(later->menu_bar()).height;
        const GtkAllocation content = allocation_of(GTK_WIDGET(later->content_area()));
        return bar_height > 1 && content.width == 640 && content.height == 480;
      },
      10s));
  int width = 0;
  int height = 0;
  gtk_window_get_size(later->gtk_window(), &width, &height);
  // The window grows by the bar instead of shrinking the content: with a 25-pixel bar the window
  // is 505 high.
  EXPECT_EQ(height, 480 + bar_height);
  // Growing the window for the bar is not reported as a resize of the content.
  EXPECT_TRUE(events_of<we::Resized>(later->id()).empty());

  // No application menu: no bar.
  shell->chrome().set_application_menu(nullptr);
  settle();
  EXPECT_EQ(earlier->menu_bar(), nullptr);
  EXPECT_EQ(later->menu_bar(), nullptr);
}

TEST_F(GtkMenuTest, WindowMenuReplacesApplicationMenuForThatWindowOnly) {
  shell->chrome().set_application_menu(menu_of({submenu("App", {}), submenu("Help", {})}));
  auto own = make_window();
  auto other = make_window();
  // Set after both windows exist, so only `own` changes and `other` keeps the application menu.
  own->set_menu(menu_of({submenu("Mine", {})}));
  settle();
  EXPECT_EQ(labels_of(own->menu_bar()), std::vector<std::string>{"Mine"});
  EXPECT_EQ(labels_of(other->menu_bar()), (std::vector<std::string>{"App", "Help"}));

  // Changing the application menu leaves the window with its own menu alone.
  shell->chrome().set_application_menu(menu_of({submenu("Other", {})}));
  settle();
  EXPECT_EQ(labels_of(own->menu_bar()), std::vector<std::string>{"Mine"});
  EXPECT_EQ(labels_of(other->menu_bar()), std::vector<std::string>{"Other"});

  // Clearing the window's menu falls back to the current application menu, "Other", not the one in
  // force when the window was made.
  own->set_menu(nullptr);
  settle();
  EXPECT_EQ(labels_of(own->menu_bar()), std::vector<std::string>{"Other"});
}

TEST_F(GtkMenuTest, ModelChangesShowInTheWidgets) {
  auto plain = node(MenuNodeKind::Normal, "plain", "Plain");
  auto check = node(MenuNodeKind::Check, "check", "Check");
  auto icon = node(MenuNodeKind::Icon, "icon", "Icon");
  // An icon item needs an icon to show one; removing it later changes the widget shape.
  icon->set_icon(platform::NativeIcon::Home);
  auto file = submenu("File", {plain, check, icon});
  auto window = make_window();
  window->set_menu(menu_of({file}));
  settle();
  GtkWidget* bar = window->menu_bar();
  ASSERT_NE(find_item(bar, "plain"), nullptr);
  EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(find_item(bar, "check")));
  // A check item starts unchecked unless the model says otherwise.
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(find_item(bar, "check"))));

  // These four changes alter only texts, flags and check state, so the widgets can be updated
  // without rebuilding.
  plain->set_text("Re&named");
  plain->set_enabled(false);
  check->set_checked(true);
  file->set_text("Fil&e");
  settle();
  // Texts, flags and checks change in place: a menu the user has open stays open.
  EXPECT_EQ(window->menu_bar(), bar);
  EXPECT_EQ(label_of(find_item(bar, "plain")), "Renamed");
  // The raw label keeps the mnemonic: the model's "&" becomes GTK's "_".
  EXPECT_EQ(gtk_label_get_label(label_widget(find_item(bar, "plain"))), std::string("Re_named"));
  EXPECT_FALSE(gtk_widget_get_sensitive(find_item(bar, "plain")));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(find_item(bar, "check"))));
  // "Fil&e" shows as "File" once the mark is stripped.
  EXPECT_EQ(labels_of(bar), std::vector<std::string>{"File"});
  // Setting the check from the model is not a user's activation.
  EXPECT_TRUE(check->checked());
  EXPECT_TRUE(activated.empty());

  // An icon that goes and an item that comes change the shape: the bar is built anew.
  icon->set_icon(std::monostate{});
  // Appending a child, like dropping the icon above, changes the tree's shape.
  ASSERT_TRUE(file->append(node(MenuNodeKind::Normal, "added", "Added")).has_value());
  settle();
  // A new pointer proves the bar was rebuilt.
  EXPECT_NE(window->menu_bar(), bar);
  GtkWidget* submenu_widget =
      gtk_menu_item_get_submenu(GTK_MENU_ITEM(items_of(window->menu_bar())[0]));
  EXPECT_EQ(labels_of(submenu_widget),
            (std::vector<std::string>{"Renamed", "Check", "Icon", "Added"}));
  // The disabled state set before the rebuild carries into the new widgets.
  EXPECT_FALSE(gtk_widget_get_sensitive(find_item(window->menu_bar(), "plain")));
}

TEST_F(GtkMenuTest, ItemsShowSeparatorsSubmenusAndIcons) {
  auto pixels = node(MenuNodeKind::Icon, "pixels", "Pixels");
  // Four bytes per pixel for a 32 by 32 image, so the shell must scale it to fit a menu.
  pixels->set_icon(platform::RgbaImage{std::vector<std::uint8_t>(32 * 32 * 4, 0xff), 32, 32});
  auto nested = submenu("Nested", {node(MenuNodeKind::Normal, "deep", "Deep")});
  nested->set_icon(platform::NativeIcon::Folder);
  auto window = make_window();
  window->set_menu(menu_of({submenu(
      "Top", {pixels, MenuNode::predefined(PredefinedAction::Separator, std::nullopt, std::nullopt),
              nested})}));
  settle();
  GtkWidget* top = gtk_menu_item_get_submenu(GTK_MENU_ITEM(items_of(window->menu_bar())[0]));
  const auto items = items_of(top);
  // Pixels, separator and Nested: the separator takes the middle place.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[1]));
  EXPECT_NE(find_item(gtk_menu_item_get_submenu(GTK_MENU_ITEM(items[2])), "deep"), nullptr);

  // Icon items hold a container of image and label, so the image is sought among the child's
  // direct parts.
  auto image_of = [](GtkWidget* item) -> GtkImage* {
    for (GtkWidget* part : items_of(gtk_bin_get_child(GTK_BIN(item)))) {
      if (GTK_IS_IMAGE(part)) return GTK_IMAGE(part);
    }
    return nullptr;
  };
  GtkImage* pixel_image = image_of(items[0]);
  ASSERT_NE(pixel_image, nullptr);
  ASSERT_EQ(gtk_image_get_storage_type(pixel_image), GTK_IMAGE_PIXBUF);
  // Scaled down to the menu's icon size.
  EXPECT_LE(gdk_pixbuf_get_width(gtk_image_get_pixbuf(pixel_image)), 16);
  GtkImage* folder_image = image_of(items[2]);
  ASSERT_NE(folder_image, nullptr);
  const gchar* icon_name = nullptr;
  gtk_image_get_icon_name(folder_image, &icon_name, nullptr);
  // The native folder icon is shown by its theme icon name.
  EXPECT_STREQ(icon_name, "folder");
  // The icon does not replace the submenu's text.
  EXPECT_EQ(label_of(items[2]), "Nested");
}

TEST_F(GtkMenuTest, ActivationReportsItemsTogglesChecksAndRunsPredefinedActions) {
  auto check = node(MenuNodeKind::Check, "check", "Check");
  auto disabled = node(MenuNodeKind::Normal, "disabled", "Disabled");
  disabled->set_enabled(false);
  auto window = make_window();
  window->set_menu(menu_of({submenu(
      "Items",
      {node(MenuNodeKind::Normal, "normal", "Normal"), check, disabled,
       node(MenuNodeKind::Icon, "icon", "Icon"),
       MenuNode::predefined(PredefinedAction::Copy, std::nullopt, std::nullopt),
       MenuNode::predefined(PredefinedAction::Quit, std::nullopt, std::nullopt),
       MenuNode::predefined(PredefinedAction::CloseWindow, std::nullopt, std::nullopt)})}));
  settle();
  ASSERT_TRUE(mapped(*window));
  GtkWidget* bar = window->menu_bar();
  // Activates the item directly, without a mapped popup, and then lets the idle turn deliver any
  // report or model update.
  auto activate = [&](const std::string& id) {
    GtkWidget* item = find_item(bar, id);
    ASSERT_NE(item, nullptr) << id;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    settle();
  };

  activate("normal");
  // Activating a check item flips the model's state, and the second activation flips it back.
  activate("check");
  EXPECT_TRUE(check->checked());
  activate("check");
  EXPECT_FALSE(check->checked());
  // The widget follows the model back to unchecked.
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(find_item(bar, "check"))));
  // A disabled item is activated here but must not be reported, as the expected list below shows.
  activate("disabled");
  activate("icon");
  // "check" appears twice, once per toggle. "disabled" is absent.
  EXPECT_EQ(activated, (std::vector<std::string>{"normal", "check", "check", "icon"}));

  // Predefined items act by themselves and report nothing; Quit asks the program to quit.
  const auto& predefined = window->menu()->children()[0]->children();
  activate(predefined[4]->id());  // Copy, with no web view to copy from
  activate(predefined[5]->id());
  EXPECT_EQ(quits, 1);
  // Close Window is the close button's request, which the program may refuse.
  activate(predefined[6]->id());
  // The request arrives as a CloseRequested event. Nobody accepts it, so the window stays visible.
  ASSERT_TRUE(pump_until([&] { return !events_of<we::CloseRequested>(window->id()).empty(); }));
  EXPECT_TRUE(window->flag(platform::WindowFlag::Visible));
  // Still the four from before: the predefined items added no reports.
  EXPECT_EQ(activated.size(), 4u);
}

TEST_F(GtkMenuTest, AboutItemShowsTheMetadata) {
  platform::AboutMetadata about;
  about.name = "Mendrix";
  about.version = "0.1.0";
  about.authors = std::vector<std::string>{"The Team"};
  about.copyright = "(c) The Team";
  auto item = MenuNode::predefined(PredefinedAction::About, std::nullopt, about);
  auto window = make_window();
  window->set_menu(menu_of({submenu("App", {item})}));
  settle();
  // The About item's text is "About " followed by the metadata's name.
  EXPECT_EQ(label_of(find_item(window->menu_bar(), item->id())), "About Mendrix");
  gtk_menu_item_activate(GTK_MENU_ITEM(find_item(window->menu_bar(), item->id())));

  // The dialog is not returned by any call, so every toplevel GTK knows is searched for an about
  // dialog.
  GtkAboutDialog* dialog = nullptr;
  const GOwned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
  for (GList* link = toplevels.get(); link; link = link->next) {
    if (GTK_IS_ABOUT_DIALOG(link->data)) dialog = GTK_ABOUT_DIALOG(link->data);
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_about_dialog_get_program_name(dialog), "Mendrix");
  EXPECT_STREQ(gtk_about_dialog_get_version(dialog), "0.1.0");
  EXPECT_STREQ(gtk_about_dialog_get_copyright(dialog), "(c) The Team");
  const gchar* const* authors = gtk_about_dialog_get_authors(dialog);
  ASSERT_NE(authors, nullptr);
  EXPECT_STREQ(authors[0], "The Team");
  EXPECT_EQ(authors[1], nullptr);
  // The dialog is tied to the window whose menu was used.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window->gtk_window());
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);  // closes and destroys it
}

// The number of keys an accelerator group binds.
guint bindings_in(GtkWindow* window) {
  guint count = 0;
  // Every accelerator group on the window is walked, and entries are summed across groups. The
  // returned list belongs to GTK and is not freed here.
  for (GSList* link = gtk_accel_groups_from_object(G_OBJECT(window)); link; link = link->next) {
    gtk_accel_group_find(
        GTK_ACCEL_GROUP(link->data),
        [](GtkAccelKey*, GClosure*, gpointer data) {
          ++*static_cast<guint*>(data);
          // Returning FALSE never ends the search, so the callback sees and counts every entry
          // once.
          return FALSE;
        },
        &count);
  }
  return count;
}

TEST_F(GtkMenuTest, AcceleratorsBindTheirKeysWithCommandAsControlAndControlAsSuper) {
  auto with = [](const std::string& id, std::optional<Accelerator> accelerator) {
    auto n = node(MenuNodeKind::Normal, id, id);
    n->set_accelerator(std::move(accelerator));
    return n;
  };
  auto window = make_window();
  window->set_menu(menu_of(
      {submenu("Keys", {MenuNode::predefined(PredefinedAction::Quit, std::nullopt, std::nullopt),
                        with("redo", Accelerator::parse("Command+Shift+Z")),
                        with("close", Accelerator::parse("Alt+F4")),
                        with("full", Accelerator::parse("Control+Command+F")),
                        with("bracket", Accelerator::parse("CmdOrCtrl+BracketRight")),
                        with("command-x", Accelerator::parse("Command+X")),
                        with("control-x", Accelerator::parse("Control+X")),
                        with("both-x", Accelerator::parse("Control+Command+X")),
                        with("tab", Accelerator::parse("Tab")),  // a key GTK does not bind alone
                        with("none", Accelerator::parse("Hyper+Q"))})}));
  settle();
  ASSERT_TRUE(mapped(*window));
  // Ten items give eight bindings: Quit, redo, close, full, bracket and the three x keys. Tab
  // alone and Hyper+Q bind nothing.
  EXPECT_EQ(bindings_in(window->gtk_window()), 8u);

  struct Case {
    guint key;
    GdkModifierType modifiers;
    // An empty `reported` stands for the Quit item, which counts a quit instead of reporting an
    // id.
    std::optional<std::string> reported;  // nothing: Quit
  };
  const std::vector<Case> cases = {
      {GDK_KEY_q, GDK_CONTROL_MASK, std::nullopt},
      {GDK_KEY_z, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "redo"},
      {GDK_KEY_F4, GDK_MOD1_MASK, "close"},
      // Control and Command are two modifiers: none of these collapses into another.
      {GDK_KEY_f, GdkModifierType(GDK_CONTROL_MASK | GDK_SUPER_MASK), "full"},
      {GDK_KEY_bracketright, GDK_CONTROL_MASK, "bracket"},
      {GDK_KEY_x, GDK_CONTROL_MASK, "command-x"},
      {GDK_KEY_x, GDK_SUPER_MASK, "control-x"},
      {GDK_KEY_x, GdkModifierType(GDK_CONTROL_MASK | GDK_SUPER_MASK), "both-x"},
  };
  for (const auto& c : cases) {
    activated.clear();
    const int quits_before = quits;
    // TRUE means some binding in the window's groups handled the key.
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window->gtk_window()), c.key, c.modifiers))
        << gtk_accelerator_name(c.key, c.modifiers);
    if (c.reported) {
      EXPECT_EQ(activated, std::vector<std::string>{*c.reported});
    } else {
      EXPECT_EQ(quits, quits_before + 1);
      EXPECT_TRUE(activated.empty());
    }
  }
  // Tab with no modifier reaches no binding, though the item asked for it.
  EXPECT_FALSE(
      gtk_accel_groups_activate(G_OBJECT(window->gtk_window()), GDK_KEY_Tab, GdkModifierType(0)));

  // A disabled item keeps its key but does not answer it; a new accelerator replaces the old.
  auto redo = window->menu()->children()[0]->children()[1];
  redo->set_enabled(false);
  settle();
  activated.clear();
  gtk_accel_groups_activate(G_OBJECT(window->gtk_window()), GDK_KEY_z,
                            GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  // The key is still bound, since the count holds at eight, but a disabled item reports nothing.
  EXPECT_TRUE(activated.empty());
  redo->set_enabled(true);
  redo->set_accelerator(Accelerator::parse("Command+Y"));
  settle();
  // Still eight: the new key replaced Shift+Z instead of adding a ninth binding.
  EXPECT_EQ(bindings_in(window->gtk_window()), 8u);
  EXPECT_FALSE(gtk_accel_groups_activate(G_OBJECT(window->gtk_window()), GDK_KEY_z,
                                         GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_TRUE(
      gtk_accel_groups_activate(G_OBJECT(window->gtk_window()), GDK_KEY_y, GDK_CONTROL_MASK));
  EXPECT_EQ(activated, std::vector<std::string>{"redo"});
}

// The menu items bound to `key` with `modifiers` in the window's accelerator groups.
std::vector<std::string> bound_to(GtkWindow* window, guint key, GdkModifierType modifiers) {
  std::vector<std::string> out;
  for (GSList* link = gtk_accel_groups_from_object(G_OBJECT(window)); link; link = link->next) {
    guint n = 0;
    // The returned entries belong to the group; `n` tells how many there are.
    GtkAccelGroupEntry* entries =
        gtk_accel_group_query(GTK_ACCEL_GROUP(link->data), key, modifiers, &n);
    for (guint i = 0; i < n; ++i) {
      // A widget's accelerator closure holds the widget as its data.
      auto* item = static_cast<GObject*>(entries[i].closure->data);
      const MenuNode* found =
          item && GTK_IS_WIDGET(item) ? menu_node_of(GTK_WIDGET(item)) : nullptr;
      // A binding whose closure holds no menu widget shows as "?", so stray bindings still appear
      // in the comparison.
      out.push_back(found ? found->display_text() : "?");
    }
  }
  return out;
}

TEST_F(GtkMenuTest, PredefinedItemsTakeThisDesktopsKeysAndTheInertOnesAreInsensitive) {
  using A = PredefinedAction;
  // Predefined items with neither text nor metadata, so they take their default texts and keys.
  auto item = [](A action) { return MenuNode::predefined(action, std::nullopt, std::nullopt); };
  platform::AboutMetadata about;
  about.name = "Mendrix";
  auto window = make_window();
  window->set_menu(menu_of(
      {submenu("Mendrix", {MenuNode::predefined(A::About, std::nullopt, about), item(A::Services),
                           item(A::Hide), item(A::HideOthers), item(A::ShowAll), item(A::Quit)}),
       submenu("Edit", {item(A::Copy), item(A::Redo)}), submenu("View", {item(A::Fullscreen)}),
       submenu("Window", {item(A::Minimize), item(A::CloseWindow)})}));
  settle();
  ASSERT_TRUE(mapped(*window));
  GtkWindow* gtk_window = window->gtk_window();
  // Hide and Quit name the application as the layer knows it (About takes its metadata's name).
  const std::string app = platform::application_name();
  const auto ctrl = GDK_CONTROL_MASK;
  const auto super = GDK_SUPER_MASK;

  struct Case {
    guint key;
    GdkModifierType modifiers;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {GDK_KEY_F11, GdkModifierType(0), {"Toggle Full Screen"}},
      // Control+Command+F is the page's Control+F (find) on the home platform's keys: not here.
      {GDK_KEY_f, ctrl, {}},
      {GDK_KEY_f, GdkModifierType(ctrl | super), {}},
      {GDK_KEY_h, ctrl, {"Hide " + app}},
      {GDK_KEY_h, GdkModifierType(ctrl | GDK_MOD1_MASK), {}},  // Hide Others keeps no key
      {GDK_KEY_q, ctrl, {"Quit " + app}},
      {GDK_KEY_c, ctrl, {"Copy"}},
      {GDK_KEY_z, GdkModifierType(ctrl | GDK_SHIFT_MASK), {"Redo"}},
      {GDK_KEY_m, ctrl, {"Minimize"}},
      {GDK_KEY_w, ctrl, {"Close Window"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bound_to(gtk_window, c.key, c.modifiers), c.items)
        << gtk_accelerator_name(c.key, c.modifiers);
  }

  // The texts stay; what has no meaning on this desktop cannot be chosen.
  std::vector<std::pair<std::string, bool>> shown;
  for (const auto& n : window->menu()->children()[0]->children()) {
    GtkWidget* widget = find_item(window->menu_bar(), n->id());
    ASSERT_NE(widget, nullptr);
    shown.emplace_back(label_of(widget), gtk_widget_get_sensitive(widget) != FALSE);
  }
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"About Mendrix", true},
                                                              {"Services", false},
                                                              {"Hide " + app, true},
                                                              {"Hide Others", false},
                                                              {"Show All", false},
                                                              {"Quit " + app, true}}));
}

TEST_F(GtkMenuTest, PopupMenuShowsOverTheWindowUntilClosed) {
  auto window = make_window();
  ASSERT_TRUE(mapped(*window));
  GtkWidget* content = GTK_WIDGET(window->content_area());
  // Popups are found as the menus attached to the content widget. The list belongs to GTK.
  auto popups = [&] {
    std::vector<GtkWidget*> out;
    for (GList* link = gtk_menu_get_for_attach_widget(content); link; link = link->next) {
      out.push_back(GTK_WIDGET(link->data));
    }
    return out;
  };
  const auto context_menu = menu_of({node(MenuNodeKind::Normal, "first", "First"),
                                     node(MenuNodeKind::Normal, "second", "Second")});

  struct Case {
    const char* name;
    std::optional<PhysicalPosition<double>> position;
  };
  // One popup at an explicit physical position and one with no position, shown at the pointer.
  for (const Case& c : {Case{"at a position", PhysicalPosition<double>{20, 30}},
                        Case{"at the pointer", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    shell->chrome().popup_menu(*window, context_menu, c.position);
    // Exactly one: a popup from the previous case must be gone, and none may pile up.
    ASSERT_EQ(popups().size(), 1u);
    GtkWidget* popup = popups()[0];
    EXPECT_TRUE(GTK_IS_MENU(popup));
    // The popup maps asynchronously, so the loop is pumped until it does.
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(popup); }, 5s));
    EXPECT_EQ(labels_of(popup), (std::vector<std::string>{"First", "Second"}));

    // A change while it is open shows in place.
    context_menu->children()[1]->set_text("Changed");
    settle();
    EXPECT_EQ(label_of(items_of(popup)[1]), "Changed");
    // Restores the text so the next case sees "Second" again.
    context_menu->children()[1]->set_text("Second");

    // Choosing an item closes the menu, reports the item, and lets the widget go.
    activated.clear();
    // TRUE forces the shell closed after activating, as a user's click would.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(popup), items_of(popup)[0], TRUE);
    settle();
    EXPECT_EQ(activated, std::vector<std::string>{"first"});
    // No menu stays attached to the content once the popup is closed.
    EXPECT_TRUE(popups().empty());
  }
}

// A menu of no window (a status item's) reports its items and follows the model, also when it
// changes shape.
TEST_F(GtkMenuTest, DetachedMenuReportsItemsAndFollowsTheModel) {
  auto menu = menu_of({node(MenuNodeKind::Normal, "one", "One")});
  // The menus presenter is reached only through the GTK chrome type, so the chrome is cast to it.
  auto& presenter = *dynamic_cast<GtkAppChrome&>(shell->chrome()).menus();
  // The built menu has no parent, so its floating reference is sunk to keep it alive for the test.
  const auto widget = GObjectPtr<GtkWidget>::ref_sink(presenter.build_detached_menu(menu));
  ASSERT_TRUE(GTK_IS_MENU(widget.get()));
  EXPECT_EQ(labels_of(widget.get()), std::vector<std::string>{"One"});

  menu->children()[0]->set_text("First");
  ASSERT_TRUE(menu->append(node(MenuNodeKind::Check, "two", "Two")).has_value());
  settle();
  // The same widget now shows the new item: even a change of shape updates a detached menu rather
  // than replacing the object held here.
  EXPECT_EQ(labels_of(widget.get()), (std::vector<std::string>{"First", "Two"}));
  // The report and the check toggle happen within the activation, since no settle runs before the
  // checks.
  gtk_menu_item_activate(GTK_MENU_ITEM(find_item(widget.get(), "two")));
  EXPECT_EQ(activated, std::vector<std::string>{"two"});
  EXPECT_TRUE(menu->children()[1]->checked());
}

// The editing items act on the web view of the window whose menu was used.
TEST_F(GtkMenuTest, EditingItemsActOnTheFocusedWebView) {
  auto window = make_window();
  // A default web context, and a web view inside the window, give the editing items a target.
  auto context = shell->web().create_web_context(std::nullopt, false);
  auto created = shell->web().create_webview(*window, *context, {}, {}, false);
  ASSERT_TRUE(created.has_value());
  WebKitWebView* view = std::dynamic_pointer_cast<GtkNativeWebview>(*created)->view();
  std::vector<std::string> ids;
  // Records each predefined item's generated id in order: 0 is Select All, 1 Cut, 2 Paste, 3 Undo.
  auto predefined = [&](PredefinedAction action) {
    auto item = MenuNode::predefined(action, std::nullopt, std::nullopt);
    ids.push_back(item->id());
    return item;
  };
  window->set_menu(menu_of({submenu(
      "Edit", {predefined(PredefinedAction::SelectAll), predefined(PredefinedAction::Cut),
               predefined(PredefinedAction::Paste), predefined(PredefinedAction::Undo)})}));
  bool loaded = false;
  // Sets `loaded` when the load reaches its finished event; the wait below depends on it.
  SignalConnection on_load(view, "load-changed",
                           G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                             if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                           }),
                           &loaded);
  // An editable element that focuses itself, so editing commands have somewhere to act.
  webkit_web_view_load_html(
      view, "<div id=e contenteditable>hello menus</div><script>e.focus()</script>", nullptr);
  ASSERT_TRUE(pump_until([&] { return loaded; }));
  // The view must be the window's focus widget for the menu's commands to reach it.
  gtk_widget_grab_focus(GTK_WIDGET(view));

  // Evaluates `script` in the page and waits for its text.
  auto page = [&](const char* script) -> std::string {
    // The callback writes here, and the wait below keeps this frame alive until a text arrives.
    struct Result {
      std::optional<std::string> text;
    } result;
    webkit_web_view_evaluate_javascript(
        view, script, -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* async, gpointer data) {
          auto* out = static_cast<Result*>(data);
          GError* error = nullptr;
          auto value = GObjectPtr<JSCValue>::adopt(
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error));
          // A script error becomes a text beginning "error: ", so it fails comparisons instead of
          // leaving the wait hanging.
          if (error) {
            out->text = std::string("error: ") + error->message;
            g_error_free(error);
            return;
          }
          // Every result, whatever its type, is compared as its string form.
          GCharPtr text(jsc_value_to_string(value.get()));
          out->text = text.get();
        },
        &result);
    EXPECT_TRUE(pump_until([&] { return result.text.has_value(); }));
    // A wait that times out yields an empty text.
    return result.text.value_or("");
  };
  auto activate = [&](std::size_t index) {
    // Finds the item in the current bar by its recorded id each time, so a rebuilt bar is still
    // found.
    GtkWidget* item = find_item(window->menu_bar(), ids[index]);
    ASSERT_NE(item, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
  };
  // Waits until `script` gives `expected`; the last text it gave.
  auto page_reaches = [&](const char* script, const std::string& expected) {
    std::string last;
    // The wait's own result is ignored; returning the last text lets the failing check show what
    // the page held.
    pump_until([&] { return (last = page(script)) == expected; }, 5s);
    return last;
  };

  settle();
  // A focus change of the window system may collapse the selection between two commands: the
  // steps that need one repeat until it holds.
  std::string text;
  pump_until(
      [&] {
        activate(0);  // Select All
        return (text = page("String(getSelection())")) == "hello menus";
      },
      5s);
  EXPECT_EQ(text, "hello menus");
  pump_until(
      [&] {
        // Select All runs again before Cut, because the selection may have collapsed since the
        // previous step.
        activate(0);
        activate(1);  // Cut
        return (text = page("e.textContent")) == "";
      },
      5s);
  EXPECT_EQ(text, "");
  // Paste puts back the text that Cut removed.
  activate(2);  // Paste what was cut
  EXPECT_EQ(page_reaches("e.textContent", "hello menus"), "hello menus");
  activate(3);  // Undo the paste
  EXPECT_EQ(page_reaches("e.textContent", ""), "");
  // Editing items act on the page and report nothing to the handlers.
  EXPECT_TRUE(activated.empty());
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
