/*
 * Reads a JSON text posted through the message channel into an ipc::Message, then converts it to
 * an InvokeRequest. The nesting depth is checked before parsing, and the text is parsed keeping
 * repeated keys. read_struct then fills the fields, using read_options and read_headers to read
 * the nested options. Every failure becomes a MessageParseError whose text the caller shows on the
 * page console.
 */
#include "core/ipc/message_channel_parser.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "utils/ascii.h"
#include "utils/json/decode.h"
#include "utils/json/nesting.h"
#include "utils/json/parse.h"
#include "utils/try.h"

namespace arvel {

namespace {

using json::Result;
using json::Value;

// An HTTP header name: a non-empty token (RFC 9110).
bool is_header_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, is_http_token_char);
}

// An HTTP header value: no control character other than tab.
bool is_header_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

// The "headers" object: every value must be a string; then every pair must be a usable header.
Result<HeaderMap> read_headers(const Value& value) {
  // Any error from object_size or read_string returns early through ARVEL_TRY with the decoder's
  // text.
  auto size = ARVEL_TRY(json::object_size(value, json::wanted::map));
  HeaderMap headers;
  headers.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    auto text = ARVEL_TRY(json::read_string(json::member_value(value, i)));
    headers.emplace_back(json::member_key(value, i), std::move(text));
  }
  // Validation starts only after every value has been read as a string. A non-string value is
  // therefore reported before a bad name anywhere in the object.
  for (const auto& [name, text] : headers) {
    if (!is_header_name(name) || !is_header_value(text)) {
      // The offending name and value are echoed verbatim in the error text.
      return std::unexpected(json::Error::custom("invalid header `" + name + "` `" + text + "`"));
    }
  }
  return headers;
}

Result<std::optional<ipc::RequestOptions>> read_options(const Value& value) {
  // A null "options" member means no options, not an error.
  if (json::is_null(value)) return std::nullopt;
  ipc::RequestOptions options;
  ARVEL_TRY(json::read_struct(
      value, {.name = "RequestOptions", .unknown_keys = json::UnknownKeys::Ignore},
      {
          json::Field("headers", options.headers, &read_headers).or_default(),
          json::Field("customProtocolIpcBlocked", options.custom_protocol_ipc_blocked).or_default(),
      }));
  return options;
}

}  // namespace

std::expected<ipc::Message, MessageParseError> parse_channel_message(std::string_view text) {
  // The depth check runs on the raw text, so overly nested input is rejected before any value is
  // built.
  if (auto too_deep = json::nesting_error(text)) {
    return std::unexpected(MessageParseError{std::move(*too_deep)});
  }
  Value value;
  try {
    value = json::parse_keeping_repeated_keys(text);
  } catch (const Value::exception& e) {
    return std::unexpected(MessageParseError{e.what()});
  }
  ipc::Message message;
  // The ids are read into plain integers and wrapped in CallbackFn only after the whole struct has
  // been read.
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  auto status =
      json::read_struct(value, {.name = "Message", .unknown_keys = json::UnknownKeys::Ignore},
                        {
                            json::Field("cmd", message.cmd),
                            json::Field("callback", callback),
                            json::Field("error", error),
                            json::Field("payload", message.payload),
                            json::Field("options", message.options, &read_options),
                            json::Field("__ARVEL_INVOKE_KEY__", message.invoke_key),
                        });
  if (!status) return std::unexpected(MessageParseError{status.error().message()});
  message.callback = CallbackFn{callback};
  message.error = CallbackFn{error};
  return message;
}

InvokeRequest to_invoke_request(ipc::Message message, Url page_url) {
  HeaderMap headers;
  // A message without options yields a request with no headers.
  if (message.options) headers = std::move(message.options->headers);
  return InvokeRequest{
      .command = std::move(message.cmd),
      .callback = message.callback,
      .error = message.error,
      .url = std::move(page_url),
      .body = InvokeBody(std::move(message.payload)),
      .headers = std::move(headers),
      .invoke_key = std::move(message.invoke_key),
  };
}

std::string console_error_script(std::string_view text) {
  // The text is written as a JSON string literal, with invalid UTF-8 replaced. Quotes and newlines
  // in it are escaped, and the script remains a single call.
  return "console.error(" +
         Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace) + ")";
}

}  // namespace arvel
