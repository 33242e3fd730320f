#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/ipc/invoke_request.h"
#include "runtime/platform/types.h"

namespace arvel {

// Why an "ipc" scheme request could not be read. `message()` is the body of the 500 answer.
struct RequestParseError {
  std::string text;
  [[nodiscard]] const std::string& message() const { return text; }
  friend bool operator==(const RequestParseError&, const RequestParseError&) = default;
};

// Reads a POST to the "ipc" scheme into an `InvokeRequest`. The checks run in a fixed order and
// the first failure is reported: command from the path, content type, invoke key, Origin,
// success callback, error callback, body. The method is not looked at.
[[nodiscard]] std::expected<InvokeRequest, RequestParseError> parse_ipc_request(
    const runtime::platform::HttpRequest& request);

// Whether `text` is a media type by the RFC 9110 grammar: type "/" subtype, then parameters
// `; name=value` (value a token or a quoted string), with optional whitespace around.
[[nodiscard]] bool is_valid_mime_type(std::string_view text);

// An unsigned 32-bit decimal number: one optional leading "+", then digits only, no overflow.
[[nodiscard]] std::optional<std::uint32_t> parse_callback_id(std::string_view text);

}  // namespace arvel
