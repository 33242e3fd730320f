// Fuzzes the JSON forms of the menu commands and the image argument (`JsImage`) that menus, the
// tray and windows take. The input is JSON text; it is decoded as every form.
//
// Invariants: no exception escapes; an image takes the form its JSON type names (string: path,
// array: bytes, number: resource id, object: RGBA pixels with the array's bytes); an image of
// pixels keeps its size, and becomes an icon only when the pixels fill it; a resource id that is
// not in the table fails; item kinds, predefined actions and channel ids print back to their text.

#include <cstdint>
#include <string>

#include "core/image/js_image.h"
#include "core/menu/menu_payload.h"
#include "fuzz/fuzz_input.h"
#include "utils/json/nesting.h"
#include "utils/image/rgba_icon.h"

namespace {

using arvel::fuzz::require;
using arvel::json::Value;
using Kind = arvel::JsImage::Kind;

constexpr std::string_view k_predefined_names[] = {
    "Separator", "Copy",   "Cut",        "Paste",       "SelectAll", "Undo",
    "Redo",      "Minimize", "Maximize", "Fullscreen",  "Hide",      "HideOthers",
    "ShowAll",   "CloseWindow", "Quit",  "About",       "Services"};

void check_image(const Value& value) {
  auto image = arvel::json::decode<arvel::JsImage>(value);
  if (!image) {
    require(image.error().message() == "data did not match any variant of untagged enum JsImage",
            "an image that does not read names the untagged enum", image.error().message());
    return;
  }
  const Kind wanted = value.is_string()   ? Kind::Path
                      : value.is_array()  ? Kind::Bytes
                      : value.is_number() ? Kind::ResourceId
                                          : Kind::Rgba;
  require(image->kind == wanted, "an image takes the form of its JSON type", value.dump());
  if (image->kind == Kind::Bytes) {
    require(image->bytes.size() == value.size(), "every number is one byte");
  }
  const auto width = image->width;
  const auto height = image->height;
  const std::size_t pixels = image->bytes.size();
  const arvel::ResourceTable table;
  auto made = std::move(*image).into_image(table);
  if (wanted != Kind::Rgba) {
    require(!made.has_value(), "only RGBA pixels make an image here");
    return;
  }
  require(made.has_value() && (*made)->width() == width && (*made)->height() == height &&
              (*made)->rgba().size() == pixels,
          "an image of pixels keeps its size and bytes");
  const auto icon = arvel::to_rgba_icon(**made);
  require(icon.has_value() ==
              (pixels % 4 == 0 && pixels / 4 == std::uint64_t{width} * std::uint64_t{height}),
          "an image becomes an icon exactly when its pixels fill it");
}

void check_menu_forms(const Value& value) {
  using namespace arvel::menu;
  if (auto kind = arvel::json::decode<ItemKind>(value); kind && value.is_string()) {
    require(item_kind_name(*kind) == value.get<std::string>(), "an item kind prints back");
  }
  if (auto predefined = arvel::json::decode<Predefined>(value)) {
    const auto index = static_cast<std::size_t>(predefined->action);
    require(index < std::size(k_predefined_names), "a predefined action is a known one");
    if (value.is_string()) {
      require(k_predefined_names[index] == value.get<std::string>(), "an action prints back");
    }
    require(!predefined->about || predefined->action == arvel::runtime::platform::PredefinedAction::About,
            "only About carries metadata");
  }
  if (auto channel = arvel::json::decode<HandlerChannel>(value)) {
    auto again = arvel::JavaScriptChannelId::parse("__CHANNEL__:" + std::to_string(channel->id.id));
    require(again && again->id == channel->id.id, "a channel id prints back");
  }
  (void)arvel::json::decode<Icon>(value);
  (void)arvel::json::decode<AboutMetadataPayload>(value);
  if (auto existing = arvel::json::decode<ExistingItem>(value)) {
    require(value.is_array() && value.size() == 2, "an existing item is a pair");
  }
  auto item = arvel::json::decode<MenuItemPayloadKind>(value);
  if (item && std::holds_alternative<SubmenuPayload>(item->value)) {
    const auto& submenu = std::get<SubmenuPayload>(item->value);
    require(value.is_object() && value.contains("items") && value["items"].is_array() &&
                submenu.items.size() == value["items"].size(),
            "a submenu holds one item per entry");
  }
  if (auto options = arvel::json::decode<NewOptions>(value); options && options->items) {
    require(value["items"].size() == options->items->size(), "new takes one item per entry");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The transport refuses deeper JSON before any command argument is decoded.
  if (arvel::json::nesting_error(arvel::fuzz::as_text(data, size))) return 0;
  const auto value = arvel::fuzz::parse_json(arvel::fuzz::as_text(data, size));
  if (!value) return 0;
  check_image(*value);
  check_menu_forms(*value);
  // Images and items also come as members and entries.
  if (value->is_object() || value->is_array()) {
    for (const auto& member : *value) {
      check_image(member);
      check_menu_forms(member);
    }
  }
  return 0;
}
