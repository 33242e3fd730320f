/*
 * Checks event names against the window-label character rule and builds `EventName` values from
 * text and from JSON command arguments, where a failing name gets a fixed message.
 */
#include "core/event/event_name.h"

#include "runtime/pending.h"
#include "utils/try.h"

namespace arvel {

bool EventName::is_valid(std::string_view name) {
  // Event names follow the same character rule as window labels.
  return runtime::is_label_valid(name);
}

Result<EventName> EventName::parse(std::string name) {
  if (!is_valid(name)) return std::unexpected(error::IllegalEventName{std::move(name)});
  return EventName(std::move(name));
}

}  // namespace arvel

namespace arvel::json {

Result<EventName> Decode<EventName>::decode(const Value& value) {
  auto text = ARVEL_TRY(read_string(value));
  auto name = EventName::parse(std::move(text));
  // The `IllegalEventName` from `parse` is replaced by `k_event_name_argument_text`.
  if (!name) return std::unexpected(Error::custom(std::string(k_event_name_argument_text)));
  return std::move(*name);
}

}  // namespace arvel::json
