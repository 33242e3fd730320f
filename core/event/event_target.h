#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "utils/json/decode.h"

namespace arvel {

// Whom an emission is addressed to, and what a listener listens as. In JSON an object whose
// "kind" names the variant; the labelled variants carry "label":
// {"kind":"Any"}, {"kind":"Window","label":"main"}.
struct EventTarget {
  // In tag order.
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

  Kind kind = Kind::Any;
  std::string label;  // empty for `Any` and `App`

  [[nodiscard]] static EventTarget any() { return {Kind::Any, {}}; }
  [[nodiscard]] static EventTarget any_label(std::string label) {
    return {Kind::AnyLabel, std::move(label)};
  }
  [[nodiscard]] static EventTarget app() { return {Kind::App, {}}; }
  [[nodiscard]] static EventTarget window(std::string label) {
    return {Kind::Window, std::move(label)};
  }
  [[nodiscard]] static EventTarget webview(std::string label) {
    return {Kind::Webview, std::move(label)};
  }
  [[nodiscard]] static EventTarget webview_window(std::string label) {
    return {Kind::WebviewWindow, std::move(label)};
  }

  [[nodiscard]] bool has_label() const {
    return kind != Kind::Any && kind != Kind::App;
  }

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// Decides, by a listener's target, whether it receives an emission.
using TargetFilter = std::function<bool(const EventTarget&)>;

// Whether a listener with target `listener` receives an emission addressed to `emitted`: `Any`
// listeners receive everything; an `AnyLabel` emission reaches every labelled listener of that
// label; `App` reaches `App`; `Window`, `Webview` and `WebviewWindow` reach their own kind and
// `AnyLabel` of that label. An emission addressed to `Any` reaches everybody.
[[nodiscard]] bool target_receives(const EventTarget& listener, const EventTarget& emitted);

// The variant's name in the JSON form: "Any", "AnyLabel", ...
[[nodiscard]] std::string_view kind_name(EventTarget::Kind kind);

void to_json(nlohmann::json& json, const EventTarget& target);
void to_json(nlohmann::ordered_json& json, const EventTarget& target);

}  // namespace arvel

namespace arvel::json {

// Failures: a value that is not an object: "invalid type: ..., expected internally tagged enum
// EventTarget"; no "kind": "missing field `kind`"; a kind that is not a string: "invalid type:
// ..., expected variant identifier"; an unknown kind: "unknown variant `X`, expected one of
// `Any`, ..."; a labelled variant without a text "label": "missing field `label`" or the
// string's type error. Other members are ignored.
template <>
struct Decode<EventTarget> {
  static Result<EventTarget> decode(const Value& value);
};

}  // namespace arvel::json
