/*
 * Defines the "tray" command set. `new` decodes optional options, resolves the page's menu and
 * image references, builds the tray and wires a channel that receives each pointer event as JSON.
 * Trays are looked up by resource id in the application-wide table, while menus and images come
 * from the calling web view's own table. Most setters share one pattern through `add_setter`, and
 * the id lookups scan the application table comparing tray ids. `new` answers with the pair [rid,
 * id], and the later commands address a tray by that rid.
 */
#include "core/tray/tray_plugin.h"

#include <optional>
#include <string>

#include "core/image/js_image.h"
#include "core/ipc/command.h"
#include "core/manager/app_manager.h"
#include "core/manager/tray_manager.h"
#include "core/menu/menu_payload.h"
#include "core/menu/menus.h"
#include "core/tray/tray_icon.h"
#include "core/webview/webview.h"
#include "utils/try.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;

// The options of `new`; every key is optional.
struct TrayIconOptions {
  // Empty or absent lets the builder pick the next counter id.
  std::optional<std::string> id;
  // A reference to a menu or submenu in the calling web view's resource table.
  std::optional<menu::ExistingItem> menu;
  // Resolved against the calling web view's resource table before the tray is built.
  std::optional<JsImage> icon;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  std::optional<std::string> temp_dir_path;
  std::optional<bool> icon_as_template;
  // Both left-click keys decode independently; `new` chooses between them.
  std::optional<bool> menu_on_left_click;
  std::optional<bool> show_menu_on_left_click;
};

}  // namespace
}  // namespace arvel

namespace arvel::json {
template <>
struct Decode<TrayIconOptions> {
  static Result<TrayIconOptions> decode(const Value& value) {
    TrayIconOptions out;
    // Unknown keys are ignored and absent keys leave their field at nullopt; the JSON keys are
    // camelCase, so "tempDirPath" fills `temp_dir_path`.
    ARVEL_TRY(read_struct(value,
                          {"TrayIconOptions", UnknownKeys::Ignore, AbsentFields::KeepDefault},
                          {{"id", out.id},
                           {"menu", out.menu},
                           {"icon", out.icon},
                           {"tooltip", out.tooltip},
                           {"title", out.title},
                           {"tempDirPath", out.temp_dir_path},
                           {"iconAsTemplate", out.icon_as_template},
                           {"menuOnLeftClick", out.menu_on_left_click},
                           {"showMenuOnLeftClick", out.show_menu_on_left_click}}));
    return out;
  }
};
}  // namespace arvel::json

namespace arvel {
namespace {

// The native tree of a menu or submenu in the caller's table; any other kind is refused.
Result<platform::MenuNodePtr> menu_node(const Webview& webview, const menu::ExistingItem& ref) {
  // Takes a shared pointer to the native node while `with_node` gives access to it, so the tray
  // shares ownership of the tree after the lookup returns.
  auto node_of = [](const auto& object) {
    return object->with_node([](platform::MenuNode& node) { return node.shared_from_this(); });
  };
  switch (ref.kind) {
    case menu::ItemKind::Menu: {
      // A rid that is missing from the web view's table, or names another type, fails here through
      // ARVEL_TRY.
      auto found = ARVEL_TRY(webview.resources_table().get<Menu>(ref.rid));
      return node_of(found);
    }
    case menu::ItemKind::Submenu: {
      auto found = ARVEL_TRY(webview.resources_table().get<Submenu>(ref.rid));
      return node_of(found);
    }
    default:
      // Any kind other than Menu and Submenu, such as a single item, is refused.
      return std::unexpected(error::Anyhow{"unexpected menu item kind"});
  }
}

Result<std::shared_ptr<TrayIcon>> tray_of(const AppHandle& app, ResourceId rid) {
  // Trays live in the application-wide table, so any web view can address a tray that another one
  // created.
  return app.manager().resources_table().get<TrayIcon>(rid);
}

// A setter of one tray: looks the tray up, then applies `apply`.
template <typename T, typename Apply>
void add_setter(CommandSet& commands, std::string name, std::string_view key, Apply apply) {
  // The command takes "rid" and the value under `key`; for "set_tooltip" the arguments look like
  // {"rid": 3, "tooltip": "Hi"}, and a rid that names no tray fails before `apply` runs.
  commands.add(std::move(name), Execution::Task,
               params(param::app(), param::value<ResourceId>("rid"), param::value<T>(key)),
               [apply](const AppHandle& app, ResourceId rid, T value) -> Result<void> {
                 auto tray = ARVEL_TRY(tray_of(app, rid));
                 return apply(*tray, std::move(value));
               });
}

class TrayPlugin final : public Plugin {
 public:
  TrayPlugin() {
    m_commands
        .add("new", Execution::Task,
             params(param::webview(), param::value<std::optional<TrayIconOptions>>("options"),
                    param::channel("handler")),
             [](const Webview& webview, std::optional<TrayIconOptions> given,
                Channel handler) -> Result<json::Value> {
               // A null or missing options argument behaves as an empty options object.
               TrayIconOptions options = given ? std::move(*given) : TrayIconOptions{};
               TrayIconBuilder builder(options.id.value_or(""));
               // The handler holds a copy of the channel; each event is sent as the JSON from
               // `tray_icon_event_json`, and a failed send is ignored.
               builder.on_tray_icon_event([handler](const TrayIcon&, const TrayIconEvent& event) {
                 (void)handler.send_json(tray_icon_event_json(event));
               });
               if (options.menu) {
                 // The menu and icon are resolved before building, so a bad reference fails
                 // without creating a status item.
                 auto node = ARVEL_TRY(menu_node(webview, *options.menu));
                 builder.menu(std::move(node));
               }
               if (options.icon) {
                 auto image =
                     ARVEL_TRY(std::move(*options.icon).into_image(webview.resources_table()));
                 builder.icon((image)->to_owned());
               }
               if (options.tooltip) builder.tooltip(*options.tooltip);
               if (options.title) builder.title(*options.title);
               if (options.temp_dir_path) builder.temp_dir_path(*options.temp_dir_path);
               if (options.icon_as_template) builder.icon_as_template(*options.icon_as_template);
               // Either key sets the left-click flag; when both are given the newer name wins.
               if (auto on_left = options.show_menu_on_left_click
                                      ? options.show_menu_on_left_click
                                      : options.menu_on_left_click) {
                 builder.show_menu_on_left_click(*on_left);
               }
               auto tray = ARVEL_TRY(builder.build(webview.app_handle()));
               // Pages get the resource id for the later commands and the final id, which the
               // counter may have chosen.
               return json::Value::array({tray.rid(), tray.id()});
             })
        .add("get_by_id", Execution::Task, params(param::app(), param::value<std::string>("id")),
             [](const AppHandle& app, const std::string& id) -> json::Value {
               auto& table = app.manager().resources_table();
               // A linear scan of every resource; entries that are not TrayIcons fail the typed
               // lookup and are skipped.
               for (ResourceId rid : table.ids()) {
                 auto tray = table.get<TrayIcon>(rid);
                 if (tray && (*tray)->id() == id) return rid;
               }
               // When no tray has that id, the answer is null rather than an error.
               return nullptr;
             })
        .add("remove_by_id", Execution::Task, params(param::app(), param::value<std::string>("id")),
             [](const AppHandle& app, const std::string& id) -> Result<void> {
               auto& table = app.manager().resources_table();
               for (ResourceId rid : table.ids()) {
                 auto tray = table.get<TrayIcon>(rid);
                 if (tray && (*tray)->id() == id) {
                   // Out of the table; closing takes it out of the tray list, and the status
                   // item goes with the last copy.
                   (void)table.close(rid);
                   return {};
                 }
               }
               // A tray missing from the table may still be in the tray list; removing it there
               // also counts as success.
               if (app.manager().trays().remove_by_id(id)) return {};
               return std::unexpected(
                   error::Anyhow{"Can't find a tray associated with this id: " + id});
             })
        .add("set_icon", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<std::optional<JsImage>>("icon")),
             [](const Webview& webview, ResourceId rid,
                std::optional<JsImage> icon) -> Result<void> {
               auto tray = ARVEL_TRY(tray_of(webview.app_handle(), rid));
               // A null icon removes it without touching the page's resource table.
               if (!icon) return (tray)->set_icon(std::nullopt);
               auto image = ARVEL_TRY(std::move(*icon).into_image(webview.resources_table()));
               return (tray)->set_icon((image)->to_owned());
             })
        .add("set_menu", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<std::optional<menu::ExistingItem>>("menu")),
             [](const Webview& webview, ResourceId rid,
                std::optional<menu::ExistingItem> ref) -> Result<void> {
               auto tray = ARVEL_TRY(tray_of(webview.app_handle(), rid));
               // A null menu removes the tray's menu.
               if (!ref) return (tray)->set_menu(nullptr);
               auto node = ARVEL_TRY(menu_node(webview, *ref));
               return (tray)->set_menu(std::move(node));
             });
    // The remaining setters differ only in value type, argument key and method;
    // "set_temp_dir_path", for example, reads its value from "path".
    add_setter<std::optional<std::string>>(
        m_commands, "set_tooltip", "tooltip",
        [](const TrayIcon& tray, std::optional<std::string> v) { return tray.set_tooltip(std::move(v)); });
    add_setter<std::optional<std::string>>(
        m_commands, "set_title", "title",
        [](const TrayIcon& tray, std::optional<std::string> v) { return tray.set_title(std::move(v)); });
    add_setter<bool>(m_commands, "set_visible", "visible",
                     [](const TrayIcon& tray, bool v) { return tray.set_visible(v); });
    add_setter<std::optional<std::string>>(
        m_commands, "set_temp_dir_path", "path",
        [](const TrayIcon& tray, std::optional<std::string> v) { return tray.set_temp_dir_path(std::move(v)); });
    // The JSON keys here are "asTemplate" and, below, "onLeft", not the method names.
    add_setter<bool>(m_commands, "set_icon_as_template", "asTemplate",
                     [](const TrayIcon& tray, bool v) { return tray.set_icon_as_template(v); });
    add_setter<bool>(m_commands, "set_show_menu_on_left_click", "onLeft",
                     [](const TrayIcon& tray, bool v) { return tray.set_show_menu_on_left_click(v); });
  }

  [[nodiscard]] std::string name() const override { return "tray"; }
  // The plugin answers invokes only through its command set.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

// Each call makes a new plugin with its own command set.
std::shared_ptr<Plugin> make_tray_plugin() { return std::make_shared<TrayPlugin>(); }

}  // namespace arvel
