// Fuzzes the reading of a message-channel text, what a page posts with `window.ipc.postMessage`:
// the whole input is the text.
//
// Invariants: no exception escapes; a message that reads has usable headers (token names, values
// without control characters other than tab) and, written back as JSON, reads again to the same
// message; the request made from it carries its parts; a failure has a text, and the script that
// reports it is `console.error(<JSON string>)`.

#include <algorithm>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ipc/message_channel_parser.h"
#include "fuzz/fuzz_input.h"

namespace {

using arvel::fuzz::require;
using Json = nlohmann::ordered_json;

// True only for a non-empty name made wholly of ASCII letters, digits and the listed punctuation.
// For example, "X-Id" passes, "X Id" fails on the space, and "" fails on the emptiness test.
bool is_token(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

// Rejects a value holding any byte below 0x20 other than tab, or DEL (0x7F). Bytes 0x80 and up
// pass, so UTF-8 text in a header value is accepted.
bool is_field_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    // The cast is needed because, where char is signed, a byte such as 0xC3 would compare as
    // negative, fall below 0x20 and be rejected as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

// Builds the JSON shape that parse_channel_message reads back; the round-trip check depends on
// these key names and on callback and error being written as their ids.
Json to_json(const arvel::ipc::Message& message) {
  Json out = {{"cmd", message.cmd},
              {"callback", message.callback.id},
              {"error", message.error.id},
              {"payload", message.payload},
              {"__ARVEL_INVOKE_KEY__", message.invoke_key}};
  if (message.options) {
    Json headers = Json::object();
    // Assigning through operator[] means a later header with an already-seen name overwrites the
    // earlier value in the JSON object.
    for (const auto& [name, value] : message.options->headers) headers[name] = value;
    out["options"] = {{"headers", headers},
                      {"customProtocolIpcBlocked", message.options->custom_protocol_ipc_blocked}};
  } else {
    // A message without options is written with "options" as null; the round trip then checks that
    // this reads back as absent options.
    out["options"] = nullptr;
  }
  return out;
}

// Wraps the failure text as a console.error call. It then checks that exactly one JSON string sits
// between "console.error(" and the final ")". For example, a text bad must give
// console.error("bad"), whose argument "\"bad\"" parses as a string.
void check_failure_script(const std::string& text) {
  require(!text.empty(), "a failure has a text");
  const std::string script = arvel::console_error_script(text);
  constexpr std::string_view k_open = "console.error(";
  require(script.starts_with(k_open) && script.ends_with(')'), "the report calls console.error",
          script);
  // The length drops the prefix and the one closing ")"; the starts_with and ends_with checks
  // above make sure the subtraction cannot underflow.
  const auto argument = arvel::fuzz::parse_json(
      std::string_view(script).substr(k_open.size(), script.size() - k_open.size() - 1));
  require(argument && argument->is_string(), "the report's argument is one JSON string", script);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = arvel::fuzz::as_text(data, size);
  auto message = arvel::parse_channel_message(text);
  if (!message) {
    // A text that fails to read gets only the failure-report check; none of the message checks
    // apply.
    check_failure_script(message.error().message());
    return 0;
  }

  if (message->options) {
    for (const auto& [name, value] : message->options->headers) {
      require(is_token(name), "a header name is a token", name);
      require(is_field_value(value), "a header value has no control character", value);
    }
  }

  // The message is written back as compact JSON text and handed to the same parser, so the parser
  // must accept its own output shape.
  const std::string written = to_json(*message).dump();
  auto again = arvel::parse_channel_message(written);
  require(again.has_value(), "a message written back reads again", written);
  // Options are compared here only by presence; their headers are compared separately below,
  // because comparing them would need the options to exist.
  require(again->cmd == message->cmd && again->callback == message->callback &&
              again->error == message->error && again->payload == message->payload &&
              again->invoke_key == message->invoke_key &&
              again->options.has_value() == message->options.has_value(),
          "a message written back reads to the same message", written);
  if (message->options) {
    require(again->options->headers == message->options->headers,
            "the headers read back the same", written);
  }

  // A copy is kept because to_invoke_request takes the message by move, and the comparisons below
  // need the original parts.
  const arvel::ipc::Message copy = *message;
  auto page_url = arvel::Url::parse("arvel://localhost/index.html");
  require(page_url.has_value(), "the page URL parses");
  const arvel::InvokeRequest request = arvel::to_invoke_request(std::move(*message), *page_url);
  require(request.command == copy.cmd && request.callback == copy.callback &&
              request.error == copy.error && request.invoke_key == copy.invoke_key,
          "the request carries the message's parts");
  require(request.body.as_json() && *request.body.as_json() == copy.payload,
          "the payload is the request's JSON body");
  // A message without options must give a request with an empty header map, not a failure.
  require(request.headers == (copy.options ? copy.options->headers : arvel::HeaderMap{}),
          "the request carries the options' headers");
  return 0;
}
