/*
 * Escapes arbitrary bytes into a C++ string literal, split into one adjacent literal per source
 * line.
 */
#include "tools/config_check/string_literal.h"

#include <fmt/format.h>

namespace arvel::config_check {

std::string string_literal(std::string_view text, std::string_view indent) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
      // There is no split after a final line feed, so no empty literal trails.
      if (i + 1 < text.size()) fmt::format_to(std::back_inserter(out), "\"\n{}\"", indent);
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += static_cast<char>(byte);
    } else {
      // Octal escapes stop at three digits, so a following digit stays literal: byte 7 then `1`
      // gives `\0071`.
      fmt::format_to(std::back_inserter(out), "\\{:03o}", byte);
    }
  }
  out += '"';
  return out;
}

}  // namespace arvel::config_check
