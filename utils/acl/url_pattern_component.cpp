/*
 * Compiles the pattern string of one URL component into an anchored std::regex in three stages.
 * Tokenizer splits the string into typed tokens and always ends the list with an end token; its
 * lenient policy turns malformed syntax into invalid_char tokens, while the strict one used here
 * fails. PartParser groups tokens into parts: runs of fixed text passed through the component's
 * encoder, and named or numbered groups holding a regexp or wildcard with optional prefix, suffix
 * and modifier. generate_regexp writes the parts out as regex source, and
 * compile_url_pattern_component turns a regex construction failure into a UrlPatternError.
 */
#include "utils/acl/url_pattern_component.h"
#include "utils/try.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace arvel::acl {
namespace {

// Name characters by the ASCII rules; bytes of non-ASCII code points are accepted as the
// identifier characters they mostly are.
bool is_name_char(unsigned char c, bool first) {
  // "_", "$", letters and every byte from 0x80 may start a name; digits only continue one, so
  // ":id2" names "id2" and ":2x" fails.
  if (c >= 0x80 || c == '_' || c == '$') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return !first && c >= '0' && c <= '9';
}

class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenPolicy policy) : m_input(input), m_policy(policy) {}

  // Every branch advances m_index, through add directly or through error under the lenient policy,
  // so the loop always ends.
  UrlPatternResult<std::vector<UrlPatternToken>> run() {
    while (m_index < m_input.size()) {
      const char c = m_input[m_index];
      bool ok = true;
      switch (c) {
        case '*':
          add(TokenType::asterisk, m_index + 1, m_index, 1);
          break;
        case '+':
        case '?':
          add(TokenType::other_modifier, m_index + 1, m_index, 1);
          break;
        case '{':
          add(TokenType::open, m_index + 1, m_index, 1);
          break;
        case '}':
          add(TokenType::close, m_index + 1, m_index, 1);
          break;
        case '\\':
          // A trailing backslash has nothing to escape.
          if (m_index + 1 == m_input.size()) {
            ok = error(m_index + 1, m_index);
          } else {
            // The token's value is the escaped character alone, while its index stays at the
            // backslash.
            add(TokenType::escaped_char, m_index + 2, m_index + 1, 1);
          }
          break;
        case ':':
          ok = name();
          break;
        case '(':
          ok = regexp();
          break;
        default:
          add(TokenType::character, m_index + 1, m_index, 1);
          break;
      }
      if (!ok) {
        return std::unexpected(
            UrlPatternError{fmt::format("invalid pattern \"{}\" at {}", m_input, m_index)});
      }
    }
    // The end token sits at the input size with an empty value; ConstructorStringParser::token_at
    // and PartParser's final consume both depend on it being last.
    m_tokens.push_back({TokenType::end, m_input.size(), ""});
    return std::move(m_tokens);
  }

 private:
  void add(TokenType type, std::size_t next, std::size_t value_pos, std::size_t value_len) {
    // The token index is m_index before it advances, the offset ConstructorStringParser slices
    // component text by.
    m_tokens.push_back({type, m_index, std::string(m_input.substr(value_pos, value_len))});
    m_index = next;
  }

  // A malformed token: fails under the strict policy, becomes an invalid-char token otherwise.
  bool error(std::size_t next, std::size_t value_pos) {
    if (m_policy == TokenPolicy::strict) return false;
    // Every caller passes next as value_pos + 1, so only the ":", "(" or "\" is consumed and the
    // characters after it are tokenized again as ordinary tokens.
    add(TokenType::invalid_char, next, value_pos, next - value_pos);
    return true;
  }

  bool name() {
    // The name starts after the colon: ":id/x" yields name "id" and resumes at "/".
    const std::size_t start = m_index + 1;
    std::size_t pos = start;
    while (pos < m_input.size() &&
           is_name_char(static_cast<unsigned char>(m_input[pos]), pos == start)) {
      ++pos;
    }
    if (pos == start) return error(start, m_index);
    add(TokenType::name, pos, start, pos - start);
    return true;
  }

  // Scans to the matching ")" while tracking depth. Non-ASCII bytes, a "?" right after the opening
  // "(", a backslash at the end or before a non-ASCII byte, and any nested "(" not followed by "?"
  // all make the group malformed; a backslash pair is skipped whole so "\)" does not close it.
  bool regexp() {
    const std::size_t start = m_index + 1;
    std::size_t pos = start;
    int depth = 1;
    bool bad = false;
    while (pos < m_input.size()) {
      const auto c = static_cast<unsigned char>(m_input[pos]);
      if (c >= 0x80 || (pos == start && c == '?')) {
        bad = true;
        break;
      }
      if (c == '\\') {
        if (pos + 1 == m_input.size() || static_cast<unsigned char>(m_input[pos + 1]) >= 0x80) {
          bad = true;
          break;
        }
        pos += 2;
        continue;
      }
      if (c == ')') {
        if (--depth == 0) {
          ++pos;
          break;
        }
      } else if (c == '(') {
        // Only non-capturing or look-around groups may nest: "(?".
        ++depth;
        if (pos + 1 == m_input.size() || m_input[pos + 1] != '?') {
          bad = true;
          break;
        }
      }
      ++pos;
    }
    // pos - start - 1 is the body length without the closing ")": "(\d+)" gives the three bytes
    // "\d+", "()" gives 0 and fails, and a group left open ends with depth above zero.
    if (bad || depth != 0 || pos - start - 1 == 0) return error(start, m_index);
    add(TokenType::regexp, pos, start, pos - start - 1);
    return true;
  }

  std::string_view m_input;
  TokenPolicy m_policy;
  std::size_t m_index = 0;
  std::vector<UrlPatternToken> m_tokens;
};

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class Modifier { none, optional, zero_or_more, one_or_more };

// value holds encoded text for fixed_text and regex source for regexp; the two wildcard types keep
// it empty and their regex is filled in by generate_regexp.
struct Part {
  PartType type;
  std::string value;
  Modifier modifier = Modifier::none;
  std::string name{};
  std::string prefix{};
  std::string suffix{};
};

constexpr std::string_view k_full_wildcard = ".*";

// libstdc++'s default executor recurses once per input character and overflows the stack on a
// long URL; its polynomial (breadth-first) executor does not, and refuses back-references.
#if defined(__GLIBCXX__)
constexpr auto k_regex_flags = std::regex::ECMAScript | std::regex_constants::__polynomial;
#else
constexpr auto k_regex_flags = std::regex::ECMAScript;
#endif

std::string escape_regexp(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".+*?^${}()[]|\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// "[^" delimiter "]+?"; with no delimiter every character qualifies.
std::string segment_wildcard_regexp(const UrlPatternOptions& options) {
  // With no delimiter the lazy class matches one or more of any character, newlines included.
  if (options.delimiter.empty()) return "[\\s\\S]+?";
  // With "/" as delimiter this gives "[^/]+?", one path segment.
  return "[^" + escape_regexp(options.delimiter) + "]+?";
}

std::string_view modifier_text(Modifier m) {
  switch (m) {
    case Modifier::optional:
      return "?";
    case Modifier::zero_or_more:
      return "*";
    case Modifier::one_or_more:
      return "+";
    case Modifier::none:
      break;
  }
  return "";
}

// The pattern-string parser of the URL Pattern standard, producing the part list.
class PartParser {
 public:
  PartParser(std::vector<UrlPatternToken> tokens, const UrlPatternEncoder& encode,
             const UrlPatternOptions& options)
      : m_tokens(std::move(tokens)),
        m_encode(encode),
        m_options(options),
        m_segment_wildcard(segment_wildcard_regexp(options)) {}

  // Each pass tries, in order: an optional character, then a name and/or a regexp or "*", forming
  // a part; otherwise a lone character or escaped character, added to pending fixed text;
  // otherwise a "{...}" group; otherwise the end. Pending text is flushed before each part so
  // fixed text keeps its place.
  UrlPatternResult<std::vector<Part>> run() {
    while (m_index < m_tokens.size()) {
      const UrlPatternToken* char_token = consume(TokenType::character);
      const UrlPatternToken* name_token = consume(TokenType::name);
      const UrlPatternToken* regexp_token = consume_regexp_or_wildcard(name_token);
      if (name_token || regexp_token) {
        std::string prefix = char_token ? char_token->value : "";
        // The preceding character becomes the part's prefix only if it equals options.prefix. In a
        // special pathname "/:id?" makes the slash optional along with :id, while "-:id" leaves
        // "-" as fixed text.
        if (!prefix.empty() && prefix != m_options.prefix) {
          m_pending += prefix;
          prefix.clear();
        }
        ARVEL_TRY(flush_pending());
        const UrlPatternToken* modifier = consume_modifier();
        if (auto r = add_part(prefix, name_token, regexp_token, "", modifier); !r) {
          return std::unexpected(r.error());
        }
        continue;
      }
      const UrlPatternToken* fixed = char_token ? char_token : consume(TokenType::escaped_char);
      if (fixed) {
        m_pending += fixed->value;
        continue;
      }
      if (consume(TokenType::open)) {
        std::string prefix = consume_text();
        name_token = consume(TokenType::name);
        regexp_token = consume_regexp_or_wildcard(name_token);
        std::string suffix = consume_text();
        if (!consume(TokenType::close)) return fail("unclosed group");
        const UrlPatternToken* modifier = consume_modifier();
        if (auto r = add_part(prefix, name_token, regexp_token, suffix, modifier); !r) {
          return std::unexpected(r.error());
        }
        continue;
      }
      ARVEL_TRY(flush_pending());
      // Under the strict policy anything else, such as a stray "}" or a modifier with nothing
      // before it, fails unless it is the end token.
      if (!consume(TokenType::end)) return fail("unexpected token");
    }
    return std::move(m_parts);
  }

  [[nodiscard]] const std::string& segment_wildcard() const { return m_segment_wildcard; }

 private:
  static std::unexpected<UrlPatternError> fail(std::string_view what) {
    return std::unexpected(UrlPatternError{std::string(what)});
  }

  const UrlPatternToken* consume(TokenType type) {
    if (m_index >= m_tokens.size() || m_tokens[m_index].type != type) return nullptr;
    return &m_tokens[m_index++];
  }
  const UrlPatternToken* consume_modifier() {
    const UrlPatternToken* t = consume(TokenType::other_modifier);
    return t ? t : consume(TokenType::asterisk);
  }
  const UrlPatternToken* consume_regexp_or_wildcard(const UrlPatternToken* name_token) {
    const UrlPatternToken* t = consume(TokenType::regexp);
    // "*" is a full wildcard only when no name precedes it; after a name it is left for
    // consume_modifier, so ":id*" repeats :id.
    if (!name_token && !t) t = consume(TokenType::asterisk);
    return t;
  }
  std::string consume_text() {
    std::string out;
    for (;;) {
      const UrlPatternToken* t = consume(TokenType::character);
      if (!t) t = consume(TokenType::escaped_char);
      if (!t) return out;
      out += t->value;
    }
  }

  UrlPatternResult<void> flush_pending() {
    if (m_pending.empty()) return {};
    // The encoder sees the joined run of text, so an invalid fixed character such as "%" in a
    // protocol fails the whole compile.
    auto encoded = ARVEL_TRY(m_encode(m_pending));
    m_pending.clear();
    m_parts.push_back({.type = PartType::fixed_text, .value = std::move(encoded)});
    return {};
  }

  UrlPatternResult<void> add_part(const std::string& prefix, const UrlPatternToken* name_token,
                                  const UrlPatternToken* regexp_token, const std::string& suffix,
                                  const UrlPatternToken* modifier_token) {
    Modifier modifier = Modifier::none;
    if (modifier_token) {
      // An asterisk token's value is "*", so it maps to zero_or_more like a "*" modifier would.
      modifier = modifier_token->value == "?"   ? Modifier::optional
                 : modifier_token->value == "*" ? Modifier::zero_or_more
                                                : Modifier::one_or_more;
    }
    // A group of plain text without a modifier, like "{abc}", simply joins the pending fixed text.
    if (!name_token && !regexp_token && modifier == Modifier::none) {
      m_pending += prefix;
      return {};
    }
    if (auto r = flush_pending(); !r) return r;
    if (!name_token && !regexp_token) {
      // A "{text}" group with a modifier: optional or repeated fixed text.
      if (prefix.empty()) return {};
      auto encoded = ARVEL_TRY(m_encode(prefix));
      m_parts.push_back(
          {.type = PartType::fixed_text, .value = std::move(encoded), .modifier = modifier});
      return {};
    }
    std::string value;
    if (!regexp_token) {
      value = m_segment_wildcard;
    } else if (regexp_token->type == TokenType::asterisk) {
      value = k_full_wildcard;
    } else {
      value = regexp_token->value;
    }
    PartType type = PartType::regexp;
    // A regexp written as the wildcard source is stored as that wildcard type: ":id(.*)" becomes a
    // full_wildcard part.
    if (value == m_segment_wildcard) {
      type = PartType::segment_wildcard;
      value.clear();
    } else if (value == k_full_wildcard) {
      type = PartType::full_wildcard;
      value.clear();
    }
    // Unnamed groups are numbered from 0 in order of appearance; a repeated name, as in ":a/:a",
    // fails.
    std::string name = name_token ? name_token->value : std::to_string(m_next_numeric_name++);
    if (std::ranges::any_of(m_parts, [&](const Part& p) { return p.name == name; })) {
      return fail(fmt::format("duplicate group name \"{}\"", name));
    }
    auto encoded_prefix = ARVEL_TRY(m_encode(prefix));
    auto encoded_suffix = ARVEL_TRY(m_encode(suffix));
    m_parts.push_back({.type = type,
                       .value = std::move(value),
                       .modifier = modifier,
                       .name = std::move(name),
                       .prefix = std::move(encoded_prefix),
                       .suffix = std::move(encoded_suffix)});
    return {};
  }

  std::vector<UrlPatternToken> m_tokens;
  // Both references point at the caller's objects, which compile_url_pattern_component keeps alive
  // until run has returned.
  const UrlPatternEncoder& m_encode;
  const UrlPatternOptions& m_options;
  std::string m_segment_wildcard;
  std::vector<Part> m_parts;
  std::string m_pending;
  std::size_t m_index = 0;
  int m_next_numeric_name = 0;
};

// The regular expression of a part list, anchored at both ends.
std::string generate_regexp(const std::vector<Part>& parts, const std::string& segment_wildcard) {
  std::string out = "^";
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::fixed_text) {
      if (part.modifier == Modifier::none) {
        out += escape_regexp(part.value);
      } else {
        out += fmt::format("(?:{}){}", escape_regexp(part.value), modifier);
      }
      continue;
    }
    std::string value = part.value;
    if (part.type == PartType::segment_wildcard) value = segment_wildcard;
    if (part.type == PartType::full_wildcard) value = k_full_wildcard;
    // None and optional capture a single occurrence; "*" and "+" put the repeat inside one capture
    // so the whole run is captured.
    const bool single = part.modifier == Modifier::none || part.modifier == Modifier::optional;
    const std::string prefix = escape_regexp(part.prefix);
    const std::string suffix = escape_regexp(part.suffix);
    if (prefix.empty() && suffix.empty()) {
      // Without prefix or suffix ":id?" becomes "([^/]+?)?" and ":id+" becomes "((?:[^/]+?)+)".
      out += single ? fmt::format("({}){}", value, modifier)
                    : fmt::format("((?:{}){})", value, modifier);
    } else if (single) {
      // With prefix "/" an optional segment becomes "(?:/([^/]+?))?", so the slash is dropped
      // together with the value.
      out += fmt::format("(?:{}({}){}){}", prefix, value, suffix, modifier);
    } else {
      // The first occurrence is followed by any number of suffix, prefix and value again: "/:p+"
      // gives "(?:/((?:[^/]+?)(?:/(?:[^/]+?))*))", and zero_or_more adds "?" to make it all
      // optional.
      out += fmt::format("(?:{0}((?:{1})(?:{2}{0}(?:{1}))*){2})", prefix, value, suffix);
      if (part.modifier == Modifier::zero_or_more) out += '?';
    }
  }
  out += '$';
  return out;
}

}  // namespace

UrlPatternResult<std::vector<UrlPatternToken>> tokenize_url_pattern(std::string_view input,
                                                                    TokenPolicy policy) {
  return Tokenizer(input, policy).run();
}

UrlPatternResult<std::regex> compile_url_pattern_component(std::string_view pattern,
                                                           const UrlPatternEncoder& encode,
                                                           const UrlPatternOptions& options) {
  // Strict here, so syntax the constructor-string parser let through as invalid_char fails now.
  auto tokens = ARVEL_TRY(tokenize_url_pattern(pattern, TokenPolicy::strict));
  PartParser parser(std::move(tokens), encode, options);
  auto parts = ARVEL_TRY(parser.run());
  // The parser's wildcard source is passed so wildcard parts expand to the same class they were
  // recognised by.
  const std::string source = generate_regexp(parts, parser.segment_wildcard());
  try {
    return std::regex(source, k_regex_flags);
  } catch (const std::regex_error& e) {
    return std::unexpected(
        UrlPatternError{fmt::format("invalid regular expression \"{}\": {}", source, e.what())});
  }
}

}  // namespace arvel::acl
