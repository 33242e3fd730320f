#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/image/js_image.h"
#include "core/ipc/channel.h"
#include "core/menu/menu_object.h"
#include "core/resources/resource.h"
#include "utils/json/decode.h"

// The JSON forms the "menu" commands take.
namespace arvel::menu {

// A `handler` channel id in the page's channel form.
struct HandlerChannel {
  JavaScriptChannelId id;
};

// Which kind of object a resource id names.
enum class ItemKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };
[[nodiscard]] std::string_view item_kind_name(ItemKind kind);
// The kind of a child handle.
[[nodiscard]] ItemKind item_kind_of(const MenuItemKind& item);

// A native icon by name, or else an image.
struct Icon {
  std::variant<runtime::platform::NativeIcon, JsImage> value;
};

// The About item's metadata as a page gives it; the icon is an image argument.
struct AboutMetadataPayload {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::optional<JsImage> icon;
};

// A predefined action; "About" may carry metadata.
struct Predefined {
  runtime::platform::PredefinedAction action = runtime::platform::PredefinedAction::Separator;
  std::optional<AboutMetadataPayload> about;
};

// An item already in the caller's resource table: [rid, kind].
struct ExistingItem {
  ResourceId rid = 0;
  ItemKind kind = ItemKind::MenuItem;
};

struct PredefinedMenuItemPayload {
  Predefined item;
  std::optional<std::string> text;
};

// The fields the normal, check and icon item payloads share.
struct ItemPayloadBase {
  std::optional<HandlerChannel> handler;
  std::optional<MenuId> id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};
struct MenuItemPayload : ItemPayloadBase {};
struct CheckMenuItemPayload : ItemPayloadBase {
  bool checked = false;
};
struct IconMenuItemPayload : ItemPayloadBase {
  std::optional<Icon> icon;
};

struct MenuItemPayloadKind;
struct SubmenuPayload {
  std::optional<MenuId> id;
  std::string text;
  bool enabled = true;
  std::vector<MenuItemPayloadKind> items;
  std::optional<Icon> icon;
};

// An item payload: the first form that fits, in this order.
struct MenuItemPayloadKind {
  std::variant<ExistingItem, PredefinedMenuItemPayload, CheckMenuItemPayload,
               IconMenuItemPayload, SubmenuPayload, MenuItemPayload>
      value;
};

// The options of `new`; unrecognised keys are ignored.
struct NewOptions {
  std::optional<MenuId> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
  std::optional<Predefined> item;
  std::optional<Icon> icon;
  std::optional<std::vector<MenuItemPayloadKind>> items;
};

}  // namespace arvel::menu

namespace arvel::json {
template <>
struct Decode<menu::ItemKind> {
  static Result<menu::ItemKind> decode(const Value& value);
};
template <>
struct Decode<menu::Icon> {
  static Result<menu::Icon> decode(const Value& value);
};
template <>
struct Decode<menu::Predefined> {
  static Result<menu::Predefined> decode(const Value& value);
};
template <>
struct Decode<menu::AboutMetadataPayload> {
  static Result<menu::AboutMetadataPayload> decode(const Value& value);
};
template <>
struct Decode<menu::ExistingItem> {
  static Result<menu::ExistingItem> decode(const Value& value);
};
template <>
struct Decode<menu::MenuItemPayloadKind> {
  static Result<menu::MenuItemPayloadKind> decode(const Value& value);
};
template <>
struct Decode<menu::NewOptions> {
  static Result<menu::NewOptions> decode(const Value& value);
};
// Anything but a channel id in the channel form fails with the channel text.
template <>
struct Decode<menu::HandlerChannel> {
  static Result<menu::HandlerChannel> decode(const Value& value);
};
}  // namespace arvel::json
