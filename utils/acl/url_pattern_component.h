#pragma once

#include <expected>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::acl {

// Why a URL pattern, or one of its components, cannot be compiled.
struct UrlPatternError {
  std::string reason;
  [[nodiscard]] const std::string& message() const { return reason; }
};

template <typename T>
using UrlPatternResult = std::expected<T, UrlPatternError>;

// How the WHATWG URL Pattern tokenizer treats a malformed token: strict fails, lenient keeps it
// as an "invalid-char" token (the constructor-string parser reads patterns leniently).
enum class TokenPolicy { strict, lenient };

enum class TokenType {
  open,            // "{"
  close,           // "}"
  regexp,          // "(...)", value without the parentheses
  name,            // ":name", value without the colon
  character,       // any other character
  escaped_char,    // "\x", value without the backslash
  other_modifier,  // "?" or "+"
  asterisk,        // "*"
  end,
  invalid_char,
};

struct UrlPatternToken {
  TokenType type;
  std::size_t index;  // byte offset in the pattern
  std::string value;
};

// Splits a pattern string into URL Pattern tokens; the list always ends with an `end` token.
[[nodiscard]] UrlPatternResult<std::vector<UrlPatternToken>> tokenize_url_pattern(
    std::string_view input, TokenPolicy policy);

// Canonicalises the fixed text of one component ("HTTPS" to "https", " " to "%20"), or refuses it.
using UrlPatternEncoder = std::function<UrlPatternResult<std::string>(std::string_view)>;

// Segment delimiter and implicit group prefix of a component: "/" and "/" for hierarchical paths,
// "." and "" for host names, nothing for the others.
struct UrlPatternOptions {
  std::string delimiter;
  std::string prefix;
};

// Compiles one component pattern ("*.example.com", "/api/:id(\\d+)?") into a regular expression
// that must match the whole component. Named groups, wildcards, regexp groups, "{...}" groups and
// the "?", "*", "+" modifiers follow the WHATWG URL Pattern standard.
[[nodiscard]] UrlPatternResult<std::regex> compile_url_pattern_component(
    std::string_view pattern, const UrlPatternEncoder& encode, const UrlPatternOptions& options);

}  // namespace arvel::acl
