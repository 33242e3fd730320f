#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace arvel::protocol {

// The MIME type of an asset path by the text after its last "." (the whole path when it has
// none): "js" and "mjs" are "text/javascript", "css" "text/css", "json" "application/json" and so
// on; an unknown extension is "text/html".
[[nodiscard]] std::string_view mime_type_from_path(std::string_view path);

// The MIME type of an asset: what content sniffing finds in `bytes`, unless it finds nothing or
// only "text/plain", or the path ends with ".svg" (never sniffed); then the type of the path.
[[nodiscard]] std::string_view mime_type(std::span<const std::uint8_t> bytes,
                                         std::string_view path);

}  // namespace arvel::protocol
