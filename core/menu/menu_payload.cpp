/*
 * Decodes the JSON forms that the menu commands accept into typed payloads, and maps `ItemKind`
 * values to and from their names. The name tables are indexed by enum value, so `read_enum`,
 * `read_tagged` and `item_kind_name` all depend on each table listing names in the same order as
 * its enum. `Icon` and `MenuItemPayloadKind` are untagged: `read_untagged` tries each alternative
 * in the order given and takes the first that decodes, so that order decides which shape wins when
 * a value fits more than one. Struct payloads ignore unknown keys, and `enabled` falls back to its
 * default when absent.
 */
#include "core/menu/menu_payload.h"

#include <array>

#include "core/menu/menus.h"
#include "utils/try.h"

namespace arvel::menu {

namespace {
// Listed in `ItemKind` enumerator order: `item_kind_name` indexes it by the enum's integer value,
// and `Decode<ItemKind>` matches a string's position in it back to the enumerator.
constexpr std::array<std::string_view, 6> k_item_kind_names = {"Menu",      "MenuItem", "Predefined",
                                                               "Submenu", "Check",    "Icon"};
}  // namespace

std::string_view item_kind_name(ItemKind kind) {
  // Valid only for the six declared enumerators; the cast index is used directly, with no range
  // check.
  return k_item_kind_names[static_cast<std::size_t>(kind)];
}

// Maps by the variant's alternative index, so this mapping depends on `MenuItemKind`'s alternative
// order: 0 is a plain item, 1 a submenu, 2 predefined, 3 check, and any later index an icon item.
ItemKind item_kind_of(const MenuItemKind& item) {
  switch (item.index()) {
    case 0: return ItemKind::MenuItem;
    case 1: return ItemKind::Submenu;
    case 2: return ItemKind::Predefined;
    case 3: return ItemKind::Check;
    default: return ItemKind::Icon;
  }
}

}  // namespace arvel::menu

namespace arvel::json {
namespace {

using namespace arvel::menu;
namespace platform = runtime::platform;

// In the order of `platform::PredefinedAction`.
constexpr std::array<std::string_view, 17> k_predefined_names = {
    "Separator", "Copy",       "Cut",     "Paste",       "SelectAll", "Undo",
    "Redo",      "Minimize",   "Maximize", "Fullscreen", "Hide",      "HideOthers",
    "ShowAll",   "CloseWindow", "Quit",   "About",       "Services"};

// In the order of `platform::NativeIcon`.
constexpr std::array<std::string_view, 56> k_native_icon_names = {
    "Add", "Advanced", "Bluetooth", "Bookmarks", "Caution", "ColorPanel", "ColumnView",
    "Computer", "EnterFullScreen", "Everyone", "ExitFullScreen", "FlowView", "Folder",
    "FolderBurnable", "FolderSmart", "FollowLinkFreestanding", "FontPanel", "GoLeft", "GoRight",
    "Home", "IChatTheater", "IconView", "Info", "InvalidDataFreestanding", "LeftFacingTriangle",
    "ListView", "LockLocked", "LockUnlocked", "MenuMixedState", "MenuOnState", "MobileMe",
    "MultipleDocuments", "Network", "Path", "PreferencesGeneral", "QuickLook",
    "RefreshFreestanding", "Refresh", "Remove", "RevealFreestanding", "RightFacingTriangle",
    "Share", "Slideshow", "SmartBadge", "StatusAvailable", "StatusNone",
    "StatusPartiallyAvailable", "StatusUnavailable", "StopProgressFreestanding", "StopProgress",
    "TrashEmpty", "TrashFull", "User", "UserAccounts", "UserGroup", "UserGuest"};

// Expected-shape text used in the length errors of `ExistingItem` decoding.
constexpr std::string_view k_pair = "a tuple of size 2";

// Forwards to the `Decode` specialisation so that nested values reuse their own type's decoder.
template <typename T>
Result<T> decoded(const Value& value) {
  return Decode<T>::decode(value);
}

}  // namespace

Result<ItemKind> Decode<ItemKind>::decode(const Value& value) {
  // A string's position in `k_item_kind_names` gives the enum value, e.g. "Submenu" at position 3
  // yields `ItemKind::Submenu`.
  return read_enum<ItemKind>(value, k_item_kind_names);
}

Result<Icon> Decode<Icon>::decode(const Value& value) {
  auto native = [](const Value& v) -> Result<Icon> {
    auto icon = ARVEL_TRY(read_enum<platform::NativeIcon>(v, k_native_icon_names));
    return Icon{icon};
  };
  auto image = [](const Value& v) -> Result<Icon> {
    auto js = ARVEL_TRY(decoded<JsImage>(v));
    return Icon{std::move(js)};
  };
  // The native name is tried first, so a string that matches a native icon name is never read as
  // an image; if neither form fits, the error carries the name "Icon".
  return read_untagged<Icon>(value, "Icon", native, image);
}

Result<AboutMetadataPayload> Decode<AboutMetadataPayload>::decode(const Value& value) {
  AboutMetadataPayload out;
  // Keys are camelCase, e.g. `shortVersion` fills `short_version`; unknown keys are skipped rather
  // than rejected.
  ARVEL_TRY(read_struct(value, {"AboutMetadata", UnknownKeys::Ignore},
                        {{"name", out.name},
                         {"version", out.version},
                         {"shortVersion", out.short_version},
                         {"authors", out.authors},
                         {"comments", out.comments},
                         {"copyright", out.copyright},
                         {"license", out.license},
                         {"website", out.website},
                         {"websiteLabel", out.website_label},
                         {"credits", out.credits},
                         {"icon", out.icon}}));
  return out;
}

Result<Predefined> Decode<Predefined>::decode(const Value& value) {
  // `tagged.index` is the position of the tag in `k_predefined_names`, and `tagged.payload` is
  // whatever value accompanied the tag, if any.
  auto tagged = ARVEL_TRY(read_tagged(value, k_predefined_names));
  // Casting the index relies on `k_predefined_names` following `PredefinedAction`'s order; `about`
  // is filled below only for About.
  Predefined out{static_cast<platform::PredefinedAction>(tagged.index), std::nullopt};
  if (out.action == platform::PredefinedAction::About) {
    // The metadata may be null, not left out.
    if (!tagged.payload) return std::unexpected(TaggedVariant::missing_payload());
    // Decoded as optional, so a null payload gives About with no metadata, while an object is
    // decoded as `AboutMetadataPayload`.
    auto about = ARVEL_TRY(decoded<std::optional<AboutMetadataPayload>>(*tagged.payload));
    out.about = std::move(about);
  } else if (tagged.payload && !is_null(*tagged.payload)) {
    // Any action other than About accepts no payload or a null one; any other payload fails as a
    // type error that wants a unit value.
    return std::unexpected(Error::invalid_type(*tagged.payload, wanted::unit));
  }
  return out;
}

Result<ExistingItem> Decode<ExistingItem>::decode(const Value& value) {
  // The input must be an array of exactly two elements, e.g. `[3, "Submenu"]` gives rid 3 and kind
  // Submenu. Too few elements is caught before any element is read.
  auto size = ARVEL_TRY(array_size(value, k_pair));
  if (size < 2) return std::unexpected(Error::invalid_length(size, k_pair));
  auto rid = ARVEL_TRY(decoded<ResourceId>(array_element(value, 0)));
  auto kind = ARVEL_TRY(decoded<ItemKind>(array_element(value, 1)));
  // Too many elements is checked only after both elements decode, so `[3, "Bogus", 0]` reports the
  // bad kind rather than the length.
  if (size > 2) return std::unexpected(Error::invalid_length(size, wanted::fewer_elements));
  return ExistingItem{rid, kind};
}

Result<HandlerChannel> Decode<HandlerChannel>::decode(const Value& value) {
  auto text = ARVEL_TRY(read_string(value));
  // A string that does not parse as a channel id fails with a custom error that includes the given
  // text.
  auto id = JavaScriptChannelId::parse(text);
  if (!id) return std::unexpected(Error::custom(invalid_channel_message(text)));
  return HandlerChannel{*id};
}

Result<MenuItemPayloadKind> Decode<MenuItemPayloadKind>::decode(const Value& value) {
  // The order below is the priority order: the array form first, then the object forms, with the
  // plain item last. Because unknown keys are ignored, an object that fits several forms takes the
  // earliest one, e.g. one with both `checked` and `icon` becomes a check item.
  auto existing = [](const Value& v) -> Result<MenuItemPayloadKind> {
    auto item = ARVEL_TRY(decoded<ExistingItem>(v));
    return MenuItemPayloadKind{item};
  };
  auto predefined = [](const Value& v) -> Result<MenuItemPayloadKind> {
    PredefinedMenuItemPayload out;
    ARVEL_TRY(read_struct(v, {"PredefinedMenuItemPayload", UnknownKeys::Ignore},
                          {{"item", out.item}, {"text", out.text}}));
    return MenuItemPayloadKind{std::move(out)};
  };
  auto check = [](const Value& v) -> Result<MenuItemPayloadKind> {
    CheckMenuItemPayload out;
    ARVEL_TRY(read_struct(v, {"CheckMenuItemPayload", UnknownKeys::Ignore},
                          {{"handler", out.handler},
                           {"id", out.id},
                           {"text", out.text},
                           Field("enabled", out.enabled).or_default(),
                           {"checked", out.checked},
                           {"accelerator", out.accelerator}}));
    return MenuItemPayloadKind{std::move(out)};
  };
  auto icon = [](const Value& v) -> Result<MenuItemPayloadKind> {
    IconMenuItemPayload out;
    // Read into a non-optional `Icon` rather than `out.icon`, so this form fits only when an
    // `icon` key is given; the value is then moved into the optional field.
    Icon required;
    ARVEL_TRY(read_struct(v, {"IconMenuItemPayload", UnknownKeys::Ignore},
                          {{"handler", out.handler},
                           {"id", out.id},
                           {"text", out.text},
                           Field("enabled", out.enabled).or_default(),
                           {"accelerator", out.accelerator},
                           {"icon", required}}));
    out.icon = std::move(required);
    return MenuItemPayloadKind{std::move(out)};
  };
  auto submenu = [](const Value& v) -> Result<MenuItemPayloadKind> {
    SubmenuPayload out;
    // `items` recurses: each child is decoded by this same function, in the same priority order.
    ARVEL_TRY(read_struct(v, {"SubmenuPayload", UnknownKeys::Ignore},
                          {{"id", out.id},
                           {"text", out.text},
                           Field("enabled", out.enabled).or_default(),
                           {"items", out.items},
                           {"icon", out.icon}}));
    return MenuItemPayloadKind{std::move(out)};
  };
  auto normal = [](const Value& v) -> Result<MenuItemPayloadKind> {
    MenuItemPayload out;
    ARVEL_TRY(read_struct(v, {"MenuItemPayload", UnknownKeys::Ignore},
                          {{"handler", out.handler},
                           {"id", out.id},
                           {"text", out.text},
                           Field("enabled", out.enabled).or_default(),
                           {"accelerator", out.accelerator}}));
    return MenuItemPayloadKind{std::move(out)};
  };
  return read_untagged<MenuItemPayloadKind>(value, "MenuItemPayloadKind", existing, predefined,
                                            check, icon, submenu, normal);
}

Result<NewOptions> Decode<NewOptions>::decode(const Value& value) {
  NewOptions out;
  // Every field is optional here; which fields matter depends on the kind passed to `new`
  // alongside these options.
  ARVEL_TRY(read_struct(value, {"NewOptions", UnknownKeys::Ignore},
                        {{"id", out.id},
                         {"text", out.text},
                         {"enabled", out.enabled},
                         {"checked", out.checked},
                         {"accelerator", out.accelerator},
                         {"item", out.item},
                         {"icon", out.icon},
                         {"items", out.items}}));
  return out;
}

}  // namespace arvel::json
