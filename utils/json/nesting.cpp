/*
 * Scans raw JSON text once, before parsing, counting the arrays and objects open outside string
 * literals and reporting the position of the first bracket deeper than the limit.
 */
#include "utils/json/nesting.h"

#include <fmt/format.h>

namespace arvel::json {

std::optional<std::string> nesting_error(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t line = 1;
  std::size_t column = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    // Columns count bytes, and a newline resets the count, so the next line's first byte is column
    // 1.
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (in_string) {
      // Tracking the escape keeps \" from ending the string, so brackets inside strings are never
      // counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) {
          return fmt::format("recursion limit exceeded at line {} column {}", line, column);
        }
        break;
      case ']':
      case '}':
        // An unmatched closer never makes depth wrap below zero. Malformed text is left for the
        // parser to reject.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace arvel::json
