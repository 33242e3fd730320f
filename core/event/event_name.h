#pragma once

#include <string>
#include <string_view>

#include "core/app/error.h"
#include "utils/json/decode.h"

namespace arvel {

// The name of an event: every character a letter or digit (of any script) or one of "-", "/",
// ":" and "_". The empty name is valid. The framework's own events start with "arvel://".
class EventName {
 public:
  // `IllegalEventName` when `name` breaks the rule.
  [[nodiscard]] static Result<EventName> parse(std::string name);
  [[nodiscard]] static bool is_valid(std::string_view name);

  [[nodiscard]] const std::string& str() const { return m_name; }

  friend bool operator==(const EventName&, const EventName&) = default;

 private:
  explicit EventName(std::string name) : m_name(std::move(name)) {}
  std::string m_name;
};

// The text a command argument that breaks the rule fails with.
inline constexpr std::string_view k_event_name_argument_text =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

}  // namespace arvel

namespace arvel::json {

// A JSON string that follows the event-name rule.
template <>
struct Decode<EventName> {
  static Result<EventName> decode(const Value& value);
};

}  // namespace arvel::json
