/*
 * Registers the "menu" plugin, whose commands create, look up, change and attach native menus for
 * a page. Each command takes its arguments from the call, finds or creates objects in the calling
 * web view's resource table, and returns resource ids, menu ids and item kinds as JSON. An object
 * is named by a `(rid, kind)` pair: `with_kind_type` turns the kind into the handle type used for
 * the table lookup, and `container`, `existing_item` and `on_item` refuse kinds that lack what a
 * command needs. `resolve_item` turns decoded payloads into handles, recursing into submenus. Item
 * handlers are kept as channels in the shared `MenuChannels` state, which `initialize` registers,
 * `store_channel` fills under its mutex and `on_event` reads to forward each activated item's id.
 */
#include "core/menu/menu_plugin.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/ipc/command.h"
#include "core/menu/menu_channels.h"
#include "core/menu/menu_payload.h"
#include "core/menu/menus.h"
#include "core/webview/webview.h"
#include "core/window/dpi_json.h"
#include "utils/image/rgba_icon.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using menu::ItemKind;
using menu::plugin::MenuChannels;

// Shared by `container`, `existing_item` and `on_item` whenever a kind does not name something the
// operation can use.
Error unexpected_kind() { return error::Anyhow{"unexpected menu item kind"}; }

// Calls `fn.template operator()<T>()` with the handle type that `kind` names.
template <typename F>
auto with_kind_type(ItemKind kind, F&& fn) {
  // The Icon case breaks out to the final return, so every path returns a value; an out-of-range
  // kind value also ends up there as `IconMenuItem`.
  switch (kind) {
    case ItemKind::Menu: return fn.template operator()<Menu>();
    case ItemKind::MenuItem: return fn.template operator()<MenuItem>();
    case ItemKind::Predefined: return fn.template operator()<PredefinedMenuItem>();
    case ItemKind::Submenu: return fn.template operator()<Submenu>();
    case ItemKind::Check: return fn.template operator()<CheckMenuItem>();
    case ItemKind::Icon: break;
  }
  return fn.template operator()<IconMenuItem>();
}

// A menu or a submenu: what holds children.
using Container = std::variant<Menu, Submenu>;

// The container `rid` names as `kind`; other kinds are refused before the table is read.
Result<Container> container(const ResourceTable& table, ResourceId rid, ItemKind kind) {
  // Only Menu and Submenu hold children; any other kind fails before the table is read. The
  // variant holds the handle value taken from the looked-up entry.
  if (kind == ItemKind::Menu) {
    auto menu = ARVEL_TRY(table.get<Menu>(rid));
    return Container(*menu);
  }
  if (kind == ItemKind::Submenu) {
    auto submenu = ARVEL_TRY(table.get<Submenu>(rid));
    return Container(*submenu);
  }
  return std::unexpected(unexpected_kind());
}

// The item `rid` names as `kind`; a menu is not an item.
Result<MenuItemKind> existing_item(const ResourceTable& table, ResourceId rid, ItemKind kind) {
  // `Menu` is refused at compile-time dispatch because a menu is not an item; every other handle
  // type is looked up and wrapped as a `MenuItemKind`.
  return with_kind_type(kind, [&]<typename T>() -> Result<MenuItemKind> {
    if constexpr (std::is_same_v<T, Menu>) {
      return std::unexpected(unexpected_kind());
    } else {
      auto item = ARVEL_TRY(table.get<T>(rid));
      return MenuItemKind(*item);
    }
  });
}

ResourceId add_to_table(ResourceTable& table, const MenuItemKind& item) {
  return std::visit(
      [&](const auto& handle) {
        // The table entry gets the concrete handle type of the active alternative, which is what a
        // later `get<T>` for the matching kind looks up.
        return table.add(std::make_shared<std::decay_t<decltype(handle)>>(handle));
      },
      item);
}

// [rid, id, kind] of a child, after adding it to the table.
json::Value child_entry(ResourceTable& table, const MenuItemKind& item) {
  // The entry is added to the table first, so the returned array carries a usable rid, e.g. `[7,
  // id, "Check"]`.
  const ResourceId rid = add_to_table(table, item);
  return json::Value::array({rid, id_of(item), menu::item_kind_name(menu::item_kind_of(item))});
}

Result<platform::MenuIcon> to_menu_icon(std::optional<menu::Icon> icon, const ResourceTable& table) {
  // No icon yields a default-constructed `MenuIcon`; a native icon passes straight through.
  if (!icon) return platform::MenuIcon{};
  if (auto* native = std::get_if<platform::NativeIcon>(&icon->value)) return *native;
  // The image is resolved against the caller's table, then converted to RGBA; a conversion failure
  // is wrapped as `BadMenuIcon`.
  auto image = ARVEL_TRY(std::move(std::get<JsImage>(icon->value)).into_image(table));
  auto rgba = to_rgba_icon(*image);
  if (!rgba) return std::unexpected(error::BadMenuIcon{std::move(rgba.error())});
  return platform::RgbaImage{std::move(rgba->rgba), rgba->width, rgba->height};
}

// Binds `handler` to the calling web view and keeps it for the item `id`.
void store_channel(const Webview& webview, const MenuId& id,
                   const std::optional<menu::HandlerChannel>& handler) {
  // Without a handler nothing changes, and any channel already stored for `id` stays.
  if (!handler) return;
  auto channels = webview.app_handle().state<MenuChannels>();
  // The channel is created before the lock is taken, so the mutex guards only the map update;
  // `insert_or_assign` replaces any earlier channel for the same id.
  Channel channel = Channel::create(webview, handler->id.id);
  std::lock_guard lock(channels->mutex);
  channels->channels.insert_or_assign(id, std::move(channel));
}

MenuItemOptions item_options(const menu::ItemPayloadBase& payload) {
  // Copies the shared base fields in the order `MenuItemOptions` takes them: id, text, enabled,
  // accelerator.
  return MenuItemOptions{payload.id, payload.text, payload.enabled, payload.accelerator};
}

Result<std::optional<platform::AboutMetadata>> about_metadata(
    std::optional<menu::AboutMetadataPayload> payload, const ResourceTable& table) {
  if (!payload) return std::nullopt;
  // The icon slot starts empty and is filled only when the payload carries an image.
  platform::AboutMetadata about{payload->name,    payload->version,   payload->short_version,
                                payload->authors, payload->comments,  payload->copyright,
                                payload->license, payload->website,   payload->website_label,
                                payload->credits, std::nullopt};
  if (payload->icon) {
    auto icon = ARVEL_TRY(to_menu_icon(menu::Icon{std::move(*payload->icon)}, table));
    // An `Icon` built from a `JsImage` never takes the native branch of `to_menu_icon`, so the
    // result always holds the RGBA alternative.
    about.icon = std::get<platform::RgbaImage>(std::move(icon));
  }
  return about;
}

// Makes the item a payload describes, or takes the existing one from the caller's table.
Result<MenuItemKind> resolve_item(const Webview& webview, menu::MenuItemPayloadKind payload) {
  const AppHandle& app = webview.app_handle();
  ResourceTable& table = webview.resources_table();
  return std::visit(
      [&](auto&& p) -> Result<MenuItemKind> {
        using P = std::decay_t<decltype(p)>;
        // Errors pass through unchanged. A handler is stored only for payload types that have a
        // `handler` member (plain, check and icon items); predefined items and submenus have none.
        auto made = [&](auto result) -> Result<MenuItemKind> {
          if (!result) return std::unexpected(std::move(result.error()));
          if constexpr (requires { p.handler; }) store_channel(webview, result->id(), p.handler);
          return MenuItemKind(std::move(*result));
        };
        if constexpr (std::is_same_v<P, menu::ExistingItem>) {
          // An existing item is only looked up; nothing is created and no handler is involved.
          return existing_item(table, p.rid, p.kind);
        } else if constexpr (std::is_same_v<P, menu::PredefinedMenuItemPayload>) {
          // The About metadata, including its icon, is resolved before the item is created, so an
          // icon error stops before any native object exists.
          auto about = ARVEL_TRY(about_metadata(std::move(p.item.about), table));
          return made(PredefinedMenuItem::create(app, p.item.action, p.text, std::move(about)));
        } else if constexpr (std::is_same_v<P, menu::CheckMenuItemPayload>) {
          return made(CheckMenuItem::create(app, {item_options(p), p.checked}));
        } else if constexpr (std::is_same_v<P, menu::IconMenuItemPayload>) {
          auto icon = ARVEL_TRY(to_menu_icon(std::move(p.icon), table));
          return made(IconMenuItem::create(app, {item_options(p), std::move(icon)}));
        } else if constexpr (std::is_same_v<P, menu::SubmenuPayload>) {
          auto icon = ARVEL_TRY(to_menu_icon(std::move(p.icon), table));
          std::vector<MenuItemKind> items;
          // Children are resolved depth-first in order, and the first failing child ends the whole
          // submenu.
          for (auto& child : p.items) {
            auto item = ARVEL_TRY(resolve_item(webview, std::move(child)));
            items.push_back(std::move(item));
          }
          return made(Submenu::create(app, {p.id, p.text, p.enabled, std::move(icon)}, items));
        } else {
          return made(MenuItem::create(app, item_options(p)));
        }
      },
      std::move(payload.value));
}

// The object `new` makes for a kind other than a menu, from the options.
Result<MenuItemKind> new_item(const Webview& webview, ItemKind kind, menu::NewOptions options) {
  // Defaults for absent options: empty text, enabled true, and below, unchecked and no child
  // items. The base has no handler, so `resolve_item` stores none here; `new` stores it itself.
  menu::ItemPayloadBase base;
  base.id = options.id;
  base.text = options.text.value_or("");
  base.enabled = options.enabled.value_or(true);
  base.accelerator = options.accelerator;
  menu::MenuItemPayloadKind payload;
  switch (kind) {
    case ItemKind::Submenu: {
      menu::SubmenuPayload submenu{base.id, base.text, base.enabled,
                                   options.items.value_or(std::vector<menu::MenuItemPayloadKind>{}),
                                   std::move(options.icon)};
      payload.value = std::move(submenu);
      break;
    }
    case ItemKind::Predefined:
      // The action is what a predefined item is; there is nothing to make without it.
      if (!options.item) return std::unexpected(error::Anyhow{"missing field `item`"});
      // Predefined items take `options.text` as given, absent or not, rather than the empty-string
      // default.
      payload.value = menu::PredefinedMenuItemPayload{std::move(*options.item), options.text};
      break;
    case ItemKind::Check: {
      menu::CheckMenuItemPayload check;
      static_cast<menu::ItemPayloadBase&>(check) = base;
      check.checked = options.checked.value_or(false);
      payload.value = std::move(check);
      break;
    }
    case ItemKind::Icon: {
      menu::IconMenuItemPayload icon;
      static_cast<menu::ItemPayloadBase&>(icon) = base;
      // An absent icon stays empty and later becomes a default `MenuIcon` in `to_menu_icon`.
      icon.icon = std::move(options.icon);
      payload.value = std::move(icon);
      break;
    }
    case ItemKind::MenuItem:
    // `new` handles Menu before calling here; this case only makes the switch cover every
    // enumerator, building a plain item.
    case ItemKind::Menu: {
      menu::MenuItemPayload item;
      static_cast<menu::ItemPayloadBase&>(item) = base;
      payload.value = std::move(item);
      break;
    }
  }
  return resolve_item(webview, std::move(payload));
}

// The window a command names, or the caller's own when it names none.
std::optional<Window> target_window(const Webview& webview, const std::optional<std::string>& label) {
  // A named window is looked up by label and may not exist; with no label, the caller's own window
  // is used, which may also be absent.
  if (label) return webview.app_handle().get_window(*label);
  return webview.window();
}

json::Value menu_pair(ResourceTable& table, const std::optional<Menu>& menu) {
  // JSON null stands for no menu; otherwise the menu is added to the table and returned as `[rid,
  // id]`.
  if (!menu) return nullptr;
  const ResourceId rid = table.add(std::make_shared<Menu>(*menu));
  return json::Value::array({rid, menu->id()});
}

// Adds each item (existing or made from its payload) with `add(item, index)`; the first
// failure stops.
template <typename Add>
Result<void> add_items(const Webview& webview, std::vector<menu::MenuItemPayloadKind> items,
                       Add&& add) {
  // Items are resolved and added one at a time, so items before a failure stay in the container.
  // The index lets `insert` place each item after the previous one.
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = ARVEL_TRY(resolve_item(webview, std::move(items[i])));
    if (auto added = add(item, i); !added) return added;
  }
  return {};
}

// Applies `op` to the object `rid` names as `kind`. A kind whose handle lacks the operation is
// refused with "unexpected menu item kind" before the table is read.
template <typename R, typename Op>
Result<R> on_item(const Webview& webview, ResourceId rid, ItemKind kind, Op&& op) {
  return with_kind_type(kind, [&]<typename T>() -> Result<R> {
    // `op` is called only for handle types on which the call compiles; the ops' `decltype` return
    // types make the call ill-formed for handles lacking the method, so the `requires` check fails
    // and the kind is refused.
    if constexpr (requires(const T& handle) { op(handle); }) {
      auto handle = ARVEL_TRY(webview.resources_table().get<T>(rid));
      return op(*handle);
    } else {
      return std::unexpected(unexpected_kind());
    }
  });
}

class MenuPlugin final : public Plugin {
 public:
  // Each command runs as a task, and its parameters are decoded by the types listed in `params`,
  // in order.
  MenuPlugin() {
    using Payloads = std::vector<menu::MenuItemPayloadKind>;
    m_commands
        .add("new", Execution::Task,
             params(param::webview(), param::value<ItemKind>("kind"),
                    param::value<std::optional<menu::NewOptions>>("options"),
                    param::value<std::optional<menu::HandlerChannel>>("handler")),
             [](const Webview& webview, ItemKind kind, std::optional<menu::NewOptions> options,
                std::optional<menu::HandlerChannel> handler) -> Result<json::Value> {
               // Absent options behave like an empty options object, so every field takes its
               // default.
               menu::NewOptions given = std::move(options).value_or(menu::NewOptions{});
               ResourceTable& table = webview.resources_table();
               ResourceId rid = 0;
               MenuId id;
               if (kind == ItemKind::Menu) {
                 // Children are appended in order; if one fails, the menu is returned as an error
                 // and never added to the table, so the caller gets no rid for it.
                 auto menu = ARVEL_TRY(Menu::create(webview.app_handle(), given.id));
                 auto added = add_items(
                     webview, std::move(given.items).value_or(Payloads{}),
                     [&](const MenuItemKind& item, std::size_t) { return menu.append(item); });
                 if (!added) return std::unexpected(std::move(added.error()));
                 rid = table.add(std::make_shared<Menu>(menu));
                 id = menu.id();
               } else {
                 auto item = ARVEL_TRY(new_item(webview, kind, std::move(given)));
                 rid = add_to_table(table, item);
                 id = id_of(item);
               }
               // The handler is stored under the new object's id for every kind, a menu included,
               // and an absent handler stores nothing.
               store_channel(webview, id, handler);
               return json::Value::array({rid, id});
             })
        .add("append", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<Payloads>("items")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                Payloads items) -> Result<void> {
               // Each item, made or existing, is appended to the named menu or submenu in list
               // order.
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               return add_items(
                   webview, std::move(items), [&](const MenuItemKind& item, std::size_t) {
                     return std::visit([&](const auto& c) { return c.append(item); }, target);
                   });
             })
        .add("prepend", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<Payloads>("items")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                Payloads items) -> Result<void> {
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               // Each item goes first in turn, so a list lands in reverse order.
               return add_items(
                   webview, std::move(items), [&](const MenuItemKind& item, std::size_t) {
                     return std::visit([&](const auto& c) { return c.prepend(item); }, target);
                   });
             })
        .add("insert", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<Payloads>("items"),
                    param::value<std::size_t>("position")),
             [](const Webview& webview, ResourceId rid, ItemKind kind, Payloads items,
                std::size_t position) -> Result<void> {
               // Item `i` goes to `position + i`, which keeps the list's order: position 2 with
               // items `[A, B]` puts A at 2 and B at 3.
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               return add_items(
                   webview, std::move(items), [&](const MenuItemKind& item, std::size_t i) {
                     return std::visit([&](const auto& c) { return c.insert(item, position + i); },
                                       target);
                   });
             })
        .add("remove", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<menu::ExistingItem>("item")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                menu::ExistingItem item) -> Result<void> {
               // Both the container and the child are looked up by their own kinds before the
               // removal is attempted.
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               auto child =
                   ARVEL_TRY(existing_item(webview.resources_table(), item.rid, item.kind));
               return std::visit([&](const auto& c) { return c.remove(child); }, target);
             })
        .add("remove_at", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<std::size_t>("position")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                std::size_t position) -> Result<json::Value> {
               // The inner optional is empty when nothing was removed, which returns null;
               // otherwise the removed child gets a new table entry so the page can still refer to
               // it.
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               auto removed =
                   std::visit([&](const auto& c) { return c.remove_at(position); }, target);
               if (!removed) return std::unexpected(std::move(removed.error()));
               if (!*removed) return nullptr;
               return child_entry(webview.resources_table(), **removed);
             })
        .add("items", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind")),
             [](const Webview& webview, ResourceId rid, ItemKind kind) -> Result<json::Value> {
               // Each child is added to the table on every call and returned as `[rid, id, kind]`.
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               auto items = std::visit([](const auto& c) { return c.items(); }, target);
               if (!items) return std::unexpected(std::move(items.error()));
               json::Value out = json::Value::array();
               for (const auto& item : *items)
                 out.push_back(child_entry(webview.resources_table(), item));
               return out;
             })
        .add("get", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<MenuId>("id")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                const MenuId& id) -> Result<json::Value> {
               // Looks a child up by its menu id; null when there is no match.
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               auto found = std::visit([&](const auto& c) { return c.get(id); }, target);
               if (!found) return std::unexpected(std::move(found.error()));
               if (!*found) return nullptr;
               return child_entry(webview.resources_table(), **found);
             })
        .add("popup", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"),
                    param::value<std::optional<std::string>>("window"),
                    param::value<std::optional<runtime::Position>>("at")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                const std::optional<std::string>& label,
                std::optional<runtime::Position> at) -> Result<void> {
               // With no window to show the menu in, the command succeeds without doing anything,
               // before `rid` is even checked.
               auto window = target_window(webview, label);
               if (!window) return {};
               auto target = ARVEL_TRY(container(webview.resources_table(), rid, kind));
               return std::visit([&](const auto& c) { return c.popup(*window, at); }, target);
             })
        .add("create_default", Execution::Task, params(param::webview()),
             [](const Webview& webview) -> Result<json::Value> {
               // The default menu may be absent, which returns null.
               auto menu = ARVEL_TRY(Menu::default_menu(webview.app_handle()));
               return menu_pair(webview.resources_table(), menu);
             })
        .add("set_as_app_menu", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid")),
             [](const Webview& webview, ResourceId rid) -> Result<json::Value> {
               // The menu this one replaces is added to the table and returned as `[rid, id]`, or
               // null if there was none.
               auto menu = ARVEL_TRY(webview.resources_table().get<Menu>(rid));
               auto previous = ARVEL_TRY(webview.app_handle().set_menu(*menu));
               return menu_pair(webview.resources_table(), previous);
             })
        .add("set_as_window_menu", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<std::optional<std::string>>("window")),
             [](const Webview& webview, ResourceId rid,
                const std::optional<std::string>& label) -> Result<json::Value> {
               auto window = target_window(webview, label);
               // A missing window returns null before the menu is looked up.
               if (!window) return nullptr;
               auto menu = ARVEL_TRY(webview.resources_table().get<Menu>(rid));
               auto previous = ARVEL_TRY(window->set_menu(*menu));
               return menu_pair(webview.resources_table(), previous);
             });
    add_property_commands();
  }

  [[nodiscard]] std::string name() const override { return "menu"; }

  Result<void> initialize(const AppHandle& app, const nlohmann::json&) override {
    // The plugin's configuration is not read; this registers the shared channel map that
    // `store_channel` and `on_event` use.
    app.manage_shared(std::make_shared<MenuChannels>());
    return {};
  }

  // Sends the activated item's id on the channel a page gave for it.
  void on_event(const AppHandle& app, const RunEvent& event) override {
    // Only menu activations are handled, and nothing happens before the channel state exists.
    const auto* activated = std::get_if<run_events::MenuEvent>(&event);
    if (!activated) return;
    auto channels = app.try_state<MenuChannels>();
    if (!channels) return;
    std::optional<Channel> channel;
    {
      // The channel is copied out under the lock and sent after it is released, so a send never
      // holds the mutex.
      std::lock_guard lock(channels->mutex);
      auto it = channels->channels.find(activated->id);
      if (it != channels->channels.end()) channel = it->second;
    }
    // A page that went away cannot be told; that is not this hook's failure.
    if (channel) (void)channel->send_json(json::Value(activated->id));
  }

  // Returns whether `invoke` named one of this plugin's commands.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  // Commands on one object: `rid` looked up as the kind the command names, refused with
  // "unexpected menu item kind" (before the table is read) for kinds without the operation.
  void add_property_commands() {
    // Commands that work on a single object, each one dispatched through `on_item` by the kind
    // given in the call.
    m_commands
        .add("text", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind")),
             [](const Webview& webview, ResourceId rid, ItemKind kind) {
               // The `decltype` return type makes this lambda unusable for handles without
               // `text()`, so for such kinds `on_item` refuses before any lookup.
               return on_item<std::string>(webview, rid, kind,
                                           [](const auto& h) -> decltype(h.text()) { return h.text(); });
             })
        .add("set_text", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<std::string>("text")),
             [](const Webview& webview, ResourceId rid, ItemKind kind, std::string text) {
               // Same dispatch as `text`: only handle types with a `set_text` accept the call.
               return on_item<void>(webview, rid, kind,
                              [&](const auto& h) -> decltype(h.set_text(text)) { return h.set_text(text); });
             })
        .add("is_enabled", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind")),
             [](const Webview& webview, ResourceId rid, ItemKind kind) {
               return on_item<bool>(webview, rid, kind,
                                    [](const auto& h) -> decltype(h.is_enabled()) { return h.is_enabled(); });
             })
        .add("set_enabled", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"), param::value<bool>("enabled")),
             [](const Webview& webview, ResourceId rid, ItemKind kind, bool enabled) {
               // Only handle types with `set_enabled` take this call; other kinds fail with
               // "unexpected menu item kind".
               return on_item<void>(webview, rid, kind, [&](const auto& h) -> decltype(h.set_enabled(enabled)) {
                 return h.set_enabled(enabled);
               });
             })
        .add("set_accelerator", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<ItemKind>("kind"),
                    param::value<std::optional<std::string>>("accelerator")),
             [](const Webview& webview, ResourceId rid, ItemKind kind,
                const std::optional<std::string>& accelerator) {
               // Passing null clears nothing here by itself: the optional is handed on to the
               // handle's own `set_accelerator` as given.
               return on_item<void>(webview, rid, kind,
                              [&](const auto& h) -> decltype(h.set_accelerator(accelerator)) {
                                return h.set_accelerator(accelerator);
                              });
             })
        .add("set_as_windows_menu_for_nsapp", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid")),
             [](const Webview& webview, ResourceId rid) -> Result<void> {
               // Takes no kind: the rid must name a `Submenu`. A warning is logged on every call
               // before the state is set.
               auto submenu = ARVEL_TRY(webview.resources_table().get<Submenu>(rid));
               log::warn("arvel::menu",
                         "set_as_windows_menu_for_nsapp: X11 has no application-wide Window "
                         "menu; the submenu is kept as state");
               return (submenu)->set_as_windows_menu_for_nsapp();
             })
        .add("set_as_help_menu_for_nsapp", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid")),
             [](const Webview& webview, ResourceId rid) -> Result<void> {
               // As with the windows menu: rid must name a `Submenu`, and the warning is logged on
               // each call.
               auto submenu = ARVEL_TRY(webview.resources_table().get<Submenu>(rid));
               log::warn("arvel::menu",
                         "set_as_help_menu_for_nsapp: X11 has no application-wide Help menu; "
                         "the submenu is kept as state");
               return (submenu)->set_as_help_menu_for_nsapp();
             })
        .add("is_checked", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid")),
             [](const Webview& webview, ResourceId rid) -> Result<bool> {
               // Only check items have a checked state, so the rid is looked up as `CheckMenuItem`
               // with no kind parameter.
               auto item = ARVEL_TRY(webview.resources_table().get<CheckMenuItem>(rid));
               return (item)->is_checked();
             })
        .add("set_checked", Execution::Task,
             params(param::webview(), param::value<ResourceId>("rid"),
                    param::value<bool>("checked")),
             [](const Webview& webview, ResourceId rid, bool checked) -> Result<void> {
               // The rid must name a check item; other kinds are not accepted here.
               auto item = ARVEL_TRY(webview.resources_table().get<CheckMenuItem>(rid));
               return (item)->set_checked(checked);
             })
        .add(
            "set_icon", Execution::Task,
            params(param::webview(), param::value<ResourceId>("rid"),
                   param::value<ItemKind>("kind"), param::value<std::optional<menu::Icon>>("icon")),
            [](const Webview& webview, ResourceId rid, ItemKind kind,
               std::optional<menu::Icon> icon) {
              // The `decltype` on `set_native_icon` limits this to handles that have it, but the
              // body sets the icon through the node, so either a native or an RGBA icon can be
              // applied. The icon is converted only after the handle is found, and an absent icon
              // sets a default `MenuIcon`.
              const ResourceTable& table = webview.resources_table();
              return on_item<void>(webview, rid, kind,
                                   [&](const auto& h) -> decltype(h.set_native_icon(std::nullopt)) {
                                     auto native = ARVEL_TRY(to_menu_icon(icon, table));
                                     return h.with_node([&](platform::MenuNode& node) {
                                       node.set_icon(std::move(native));
                                     });
                                   });
            });
  }

  // Filled in by the constructor; `extend_api` and `commands` both use this one set.
  CommandSet m_commands;
};

}  // namespace

// Each call makes a new plugin with its own command set.
std::shared_ptr<Plugin> make_menu_plugin() { return std::make_shared<MenuPlugin>(); }

}  // namespace arvel
