// Fuzzes channel ids as pages write them ("__CHANNEL__:<n>"); the whole input is the text, and
// read as JSON, the `handler` argument of the menu commands.
//
// Invariants: no exception escapes; an id that reads is the text's number (one optional "+" and
// leading zeros aside) and prints back to a text that reads to the same id; a text that does not
// read gets "invalid channel string" when it lacks the prefix and "invalid channel ID" otherwise,
// and the page's message quotes it.

#include <cstdint>
#include <string>

#include "core/ipc/channel.h"
#include "core/menu/menu_payload.h"
#include "fuzz/fuzz_input.h"

namespace {

using arvel::fuzz::require;
constexpr std::string_view k_prefix = "__CHANNEL__:";

void check_text(std::string_view text) {
  auto id = arvel::JavaScriptChannelId::parse(text);
  if (!id) {
    const std::string wanted =
        text.starts_with(k_prefix) ? "invalid channel ID" : "invalid channel string";
    require(id.error() == wanted, "a text that does not read says why", id.error());
    const std::string message = arvel::invalid_channel_message(text);
    require(message.find(text) != std::string::npos, "the page's message quotes the text");
    return;
  }
  require(text.starts_with(k_prefix), "an id has the channel prefix");
  std::string_view number = text.substr(k_prefix.size());
  if (number.starts_with('+')) number.remove_prefix(1);
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  require(number == std::to_string(id->id), "an id is the text's number", text);
  auto again = arvel::JavaScriptChannelId::parse(std::string(k_prefix) + std::to_string(id->id));
  require(again && again->id == id->id, "an id prints back to a text that reads to it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = arvel::fuzz::as_text(data, size);
  check_text(text);
  const auto value = arvel::fuzz::parse_json(text);
  if (!value) return 0;
  auto handler = arvel::json::decode<arvel::menu::HandlerChannel>(*value);
  if (value->is_string()) {
    const auto& inner = value->get_ref<const std::string&>();
    check_text(inner);
    require(handler.has_value() == arvel::JavaScriptChannelId::parse(inner).has_value(),
            "a handler reads exactly when its channel id does");
  } else {
    require(!handler.has_value(), "a handler is a string");
  }
  return 0;
}
