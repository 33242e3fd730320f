#pragma once

#include <algorithm>
#include <string_view>

// ASCII character classes as HTTP and URLs use them: case folding as header names and schemes
// compare (bytes outside A-Z are left alone, whatever the locale) and token characters.
namespace arvel {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// A character of an HTTP token, such as a header name (RFC 9110, "tchar").
constexpr bool is_http_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace arvel
