/*
 * Converts `EventTarget` to and from its tagged JSON form and decides whether a listener's target
 * receives an emission. The kind names sit in one table indexed by the enum, which is used both to
 * write "kind" and to match it on decode. "label" is written and required only for kinds that
 * carry one.
 */
#include "core/event/event_target.h"

#include <nlohmann/json.hpp>

#include "utils/try.h"

#include <array>

namespace arvel {
namespace {

using Kind = EventTarget::Kind;

// The order must match `EventTarget::Kind`, since both directions convert between index and enum
// by a cast.
constexpr std::array<std::string_view, 6> k_kind_names = {"Any",     "AnyLabel", "App",
                                                          "Window",  "Webview",  "WebviewWindow"};

template <typename Json>
void write(Json& json, const EventTarget& target) {
  json = Json::object();
  json["kind"] = kind_name(target.kind);
  // `Any` and `App` are written with "kind" alone.
  if (target.has_label()) json["label"] = target.label;
}

}  // namespace

std::string_view kind_name(Kind kind) { return k_kind_names[static_cast<std::size_t>(kind)]; }

bool target_receives(const EventTarget& listener, const EventTarget& emitted) {
  if (emitted.kind == Kind::Any || listener.kind == Kind::Any) return true;
  const bool same_label = listener.label == emitted.label;
  // Example: the listener {Window,"main"} receives the emission {AnyLabel,"main"}, since it is not
  // App and the labels match. The same listener misses {Webview,"main"} because the kinds differ
  // and it is not AnyLabel.
  switch (emitted.kind) {
    case Kind::AnyLabel:
      return listener.kind != Kind::App && same_label;
    case Kind::App:
      return listener.kind == Kind::App;
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      return (listener.kind == emitted.kind || listener.kind == Kind::AnyLabel) && same_label;
    case Kind::Any:
      break;
  }
  return true;
}

void to_json(nlohmann::json& json, const EventTarget& target) { write(json, target); }
void to_json(nlohmann::ordered_json& json, const EventTarget& target) { write(json, target); }

}  // namespace arvel

namespace arvel::json {

Result<EventTarget> Decode<EventTarget>::decode(const Value& value) {
  auto size = ARVEL_TRY(object_size(value, "internally tagged enum EventTarget"));
  const Value* kind = nullptr;
  const Value* label = nullptr;
  for (std::size_t i = 0; i < size; ++i) {
    const std::string& key = member_key(value, i);
    if (key == "kind") kind = &member_value(value, i);
    if (key == "label") label = &member_value(value, i);
  }
  if (!kind) return std::unexpected(Error::missing_field("kind"));
  if (!kind->is_string()) {
    return std::unexpected(Error::invalid_type(*kind, "variant identifier"));
  }
  const auto& name = kind->get_ref<const std::string&>();
  std::size_t index = 0;
  while (index < k_kind_names.size() && k_kind_names[index] != name) ++index;
  if (index == k_kind_names.size()) {
    return std::unexpected(Error::unknown_variant(name, k_kind_names));
  }
  EventTarget target{static_cast<Kind>(index), {}};
  // For `Any` and `App` any "label" member is ignored and the label stays empty.
  if (target.has_label()) {
    if (!label) return std::unexpected(Error::missing_field("label"));
    auto text = ARVEL_TRY(read_string(*label));
    target.label = std::move(text);
  }
  return target;
}

}  // namespace arvel::json
