#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace arvel::protocol {

// The MIME type that the leading bytes of a body show, after the WHATWG MIME Sniffing standard's
// rules for an unknown type: HTML, XML, PDF and PostScript; images; audio and video; fonts;
// archives. Bytes that match nothing are "text/plain" when they hold no binary data byte and
// "application/octet-stream" otherwise; an empty body gives nothing.
[[nodiscard]] std::optional<std::string_view> sniff_mime_type(std::span<const std::uint8_t> bytes);

}  // namespace arvel::protocol
