/*
 * Converts between bytes and their %XX form for URL text. One function picks the bytes to encode,
 * one appends the encoding, and percent_decode reverses it.
 */
#include "utils/percent_encoding.h"

namespace arvel {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool is_url_percent_encoded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte >= 0x7f || std::string_view("\"<>`{}|^").find(c) != std::string_view::npos;
}

void append_percent_encoded(std::string& out, char c) {
  static constexpr char k_hex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  out.push_back('%');
  // High nibble, then low nibble: a space, 0x20, becomes "%20".
  out.push_back(k_hex[byte >> 4]);
  out.push_back(k_hex[byte & 0xF]);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two more bytes after the '%'; in "a%4" the '%' and the digit are kept as they are.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%41" gives 4*16+1 = 65.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace arvel
