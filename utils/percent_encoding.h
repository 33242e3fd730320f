#pragma once

#include <string>
#include <string_view>

namespace arvel {

// WHATWG URL percent-decoding: "%" followed by two hex digits becomes that byte; any other "%"
// stays as it is. The result is bytes, not necessarily UTF-8.
[[nodiscard]] std::string percent_decode(std::string_view text);

// Whether a WHATWG URL parser percent-encodes `c` in paths, queries and fragments: C0 controls,
// space, `"`, `<`, `>`, "`", `{`, `}`, `|`, `^`, DEL and every byte outside ASCII.
[[nodiscard]] bool is_url_percent_encoded(char c);

// Appends `c` as "%XX" (upper-case hex).
void append_percent_encoded(std::string& out, char c);

}  // namespace arvel
