// Fuzzes event names and event targets as the event commands read them. The input is JSON text,
// decoded as an event name and as a target; the raw input is also checked as a name.
//
// Invariants: no exception escapes; a name reads exactly when it is a JSON string that passes
// the name rule; a valid name is UTF-8 made of letters, digits and "-/:_"; a target that reads
// writes back to JSON that reads to the same target, has a label exactly when its kind carries
// one, and an emission to a target reaches a listener with that same target.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/event/event_name.h"
#include "core/event/event_target.h"
#include "fuzz/fuzz_input.h"
#include "utils/json/nesting.h"

namespace {

using arvel::fuzz::require;

void check_name_text(std::string_view text) {
  if (!arvel::EventName::is_valid(text)) return;
  require(arvel::fuzz::is_utf8(text), "a valid event name is UTF-8");
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    require(b >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                (c >= 'A' && c <= 'Z') || c == '-' || c == '/' || c == ':' || c == '_',
            "a valid event name has only letters, digits and -/:_", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = arvel::fuzz::as_text(data, size);
  check_name_text(text);
  auto parsed = arvel::EventName::parse(std::string(text));
  require(parsed.has_value() == arvel::EventName::is_valid(text), "parse agrees with is_valid");

  // The transport refuses deeper JSON before any command argument is decoded.
  if (arvel::json::nesting_error(arvel::fuzz::as_text(data, size))) return 0;
  const auto value = arvel::fuzz::parse_json(text);
  if (!value) return 0;

  auto name = arvel::json::decode<arvel::EventName>(*value);
  const bool valid_string =
      value->is_string() && arvel::EventName::is_valid(value->get_ref<const std::string&>());
  require(name.has_value() == valid_string, "a name reads exactly when it follows the rule");
  if (value->is_string()) check_name_text(value->get_ref<const std::string&>());
  if (!name && value->is_string()) {
    require(name.error().message() == arvel::k_event_name_argument_text,
            "a broken name fails with the rule's text");
  }

  auto target = arvel::json::decode<arvel::EventTarget>(*value);
  if (!target) {
    require(!target.error().message().empty(), "a failure has a text");
    return 0;
  }
  require(target->has_label() || target->label.empty(), "only labelled kinds carry a label");
  nlohmann::ordered_json written;
  arvel::to_json(written, *target);
  auto again = arvel::json::decode<arvel::EventTarget>(written);
  require(again && *again == *target, "a target reads back from its JSON", written.dump());
  require(arvel::target_receives(*target, *target), "an emission reaches its own target");
  require(arvel::target_receives(arvel::EventTarget::any(), *target),
          "an Any listener receives everything");
  require(arvel::target_receives(*target, arvel::EventTarget::any()),
          "an emission to Any reaches everybody");
  return 0;
}
