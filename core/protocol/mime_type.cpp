/*
 * Gives an asset a MIME type from its content sniffing first and its extension table second.
 * `mime_type_from_path` is the fallback that `mime_type` calls when sniffing gives no usable
 * answer.
 */
#include "core/protocol/mime_type.h"

#include <array>
#include <utility>

#include "core/protocol/content_sniffer.h"

namespace arvel::protocol {

std::string_view mime_type_from_path(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> k_types = {{
      {"bin", "application/octet-stream"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  // rfind takes the last dot, so "app.min.js" yields "js". A path with no dot is compared whole,
  // and "file." yields an empty extension that matches nothing. Matching is case-sensitive, so
  // "CSS" falls through to "text/html".
  const auto dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [known, type] : k_types) {
    if (known == extension) return type;
  }
  return "text/html";
}

std::string_view mime_type(std::span<const std::uint8_t> bytes, std::string_view path) {
  // An ".svg" path never reaches the sniffer and takes "image/svg+xml" from the table. A sniffed
  // "text/plain" is discarded so that the extension can give a more specific text type; a ".css"
  // file sniffed as plain text still gets "text/css".
  if (!path.ends_with(".svg")) {
    const auto sniffed = sniff_mime_type(bytes);
    if (sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return mime_type_from_path(path);
}

}  // namespace arvel::protocol
