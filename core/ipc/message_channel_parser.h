#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/ipc/invoke_request.h"
#include "utils/url.h"

namespace arvel {

namespace ipc {

// The "options" member of a message-channel message.
struct RequestOptions {
  HeaderMap headers;                         // from the "headers" object, names as written
  bool custom_protocol_ipc_blocked = false;  // accepted; has no effect on this platform
};

// One message posted by a page through the web view's message handler.
struct Message {
  std::string cmd;
  CallbackFn callback;
  CallbackFn error;
  json::Value payload;
  std::optional<RequestOptions> options;
  std::string invoke_key;  // the "__ARVEL_INVOKE_KEY__" member
};

}  // namespace ipc

// Why a message-channel text could not be read; `message()` is the text the page's console shows.
struct MessageParseError {
  std::string text;
  [[nodiscard]] const std::string& message() const { return text; }
  friend bool operator==(const MessageParseError&, const MessageParseError&) = default;
};

// Parses a message-channel text. Members are read in document order and the first fault is
// reported with the JSON decoding texts; unknown members are ignored. A header name that is not
// an HTTP token, or a value with a control character other than tab, fails with
// "invalid header `<name>` `<value>`".
[[nodiscard]] std::expected<ipc::Message, MessageParseError> parse_channel_message(
    std::string_view text);

// The request a message makes, for the page at `page_url`: the payload as a JSON body and the
// headers of its options (none when it has no options).
[[nodiscard]] InvokeRequest to_invoke_request(ipc::Message message, Url page_url);

// The script that reports a failed message to the page: `console.error(T)` with T the text as a
// JSON string literal.
[[nodiscard]] std::string console_error_script(std::string_view text);

}  // namespace arvel
