/*
 * Compiles a URL Pattern constructor string into eight anchored regexes, one per URL component,
 * and tests parsed URLs against them. ConstructorStringParser tokenizes the string leniently and
 * walks the tokens with a state machine, cutting out the raw text of each component it finds.
 * compile then fills absent components with "*", drops an explicit default port and compiles each
 * text with its own encoder and options; protocol must be compiled first because the pathname
 * options depend on it. test reads the same eight components from a Url and needs every regex to
 * match in full.
 */
#include "utils/acl/url_pattern.h"

#include "utils/percent_encoding.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "utils/ascii.h"
#include "utils/try.h"
#include "utils/url.h"

namespace arvel::acl {
namespace {

// Indexes into ComponentTexts and UrlPattern::m_components; this order must match the `how` table
// in compile and the `inputs` array in test.
enum ComponentIndex : std::size_t {
  k_protocol,
  k_username,
  k_password,
  k_hostname,
  k_port,
  k_pathname,
  k_search,
  k_hash,
};

using ComponentTexts = std::array<std::optional<std::string>, UrlPattern::k_component_count>;

// A protocol pattern that matches any of these makes the pathname split on "/" and gives an
// implied pathname of "/" rather than "".
constexpr std::array<std::string_view, 6> k_special_schemes = {"ftp",   "file", "http",
                                                               "https", "ws",   "wss"};

std::unexpected<UrlPatternError> fail(std::string reason) {
  return std::unexpected(UrlPatternError{std::move(reason)});
}

// Percent-encodes what the URL parser encodes in the same place (controls, space, quotes, angle
// brackets, "`{}|^", every byte outside ASCII) plus `extra`, so fixed texts compare with parsed
// URLs.
std::string percent_encode(std::string_view text, std::string_view extra) {
  std::string out;
  for (char c : text) {
    // Bytes are tested one at a time, so a multibyte character becomes one escape per byte.
    if (is_url_percent_encoded(c) || extra.find(c) != std::string_view::npos) {
      append_percent_encoded(out, c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Only scheme characters may appear in fixed protocol text; any other byte, including "%", fails,
// and letters are lowered so "HTTPS" compares with a lowercase scheme.
UrlPatternResult<std::string> encode_protocol(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '-' || c == '.';
    if (!valid) return fail(fmt::format("invalid protocol \"{}\"", text));
    out.push_back(ascii_lower(c));
  }
  return out;
}

// Only ASCII letters are lowered; this encoder never fails.
UrlPatternResult<std::string> encode_hostname(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), ascii_lower);
  return out;
}

UrlPatternResult<std::string> encode_port(std::string_view text) {
  // The length check runs before stoul, so stoul never sees more than five digits, and empty text
  // skips stoul. "8080" and "" pass; "65536", "80a" and "-1" fail.
  if (text.size() > 5 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }) ||
      (!text.empty() && std::stoul(std::string(text)) > 65535)) {
    return fail(fmt::format("invalid port \"{}\"", text));
  }
  return std::string(text);
}

UrlPatternEncoder percent_encoder(std::string_view extra) {
  // The view `extra` is captured, so its text must outlive the returned encoder; every caller here
  // passes a string literal.
  return [extra](std::string_view text) -> UrlPatternResult<std::string> {
    return percent_encode(text, extra);
  };
}

// The constructor-string parser of the URL Pattern standard: splits "https://*.example.com/a"
// into component patterns, leaving out the components the string does not give.
class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::string_view input) : m_input(input) {}

  // Tokens come from the lenient policy, so malformed pattern syntax becomes invalid_char tokens
  // here and only fails later when a component is compiled. Each pass resets m_increment to 1;
  // change_state and rewind set it to 0 so the index is not moved past a new component start.
  UrlPatternResult<ComponentTexts> run() {
    auto tokens = ARVEL_TRY(tokenize_url_pattern(m_input, TokenPolicy::lenient));
    m_tokens = std::move(tokens);
    while (m_index < m_tokens.size()) {
      m_increment = 1;
      if (m_tokens[m_index].type == TokenType::end) {
        if (m_state == State::init) {
          // No protocol: the whole string is a path, search or hash.
          rewind();
          if (is_char(m_index, '#')) {
            change_state(State::hash, 1);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else {
            change_state(State::pathname, 0);
          }
          m_index += m_increment;
          continue;
        }
        if (m_state == State::authority) {
          rewind_and_set(State::hostname);
          m_index += m_increment;
          continue;
        }
        // Leaving for done stores the text of the component in progress.
        change_state(State::done, 0);
        break;
      }
      if (m_tokens[m_index].type == TokenType::open) {
        ++m_group_depth;
        m_index += m_increment;
        continue;
      }
      // Inside a "{...}" group no token changes state, so a "/" or "?" in "{/x}?" stays part of
      // the current component; the closing token itself is passed on to step.
      if (m_group_depth > 0) {
        if (m_tokens[m_index].type != TokenType::close) {
          m_index += m_increment;
          continue;
        }
        --m_group_depth;
      }
      ARVEL_TRY(step());
      m_index += m_increment;
    }
    if (m_result[k_hostname] && !m_result[k_port]) m_result[k_port] = "";
    return m_result;
  }

 private:
  enum class State {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done
  };

  // init, authority and done hold no text of their own, so change_state stores nothing when
  // leaving them.
  static std::optional<ComponentIndex> component_of(State s) {
    switch (s) {
      case State::protocol:
        return k_protocol;
      case State::username:
        return k_username;
      case State::password:
        return k_password;
      case State::hostname:
        return k_hostname;
      case State::port:
        return k_port;
      case State::pathname:
        return k_pathname;
      case State::search:
        return k_search;
      case State::hash:
        return k_hash;
      default:
        return std::nullopt;
    }
  }

  UrlPatternResult<void> step() {
    switch (m_state) {
      case State::init:
        // The text so far was the protocol: rewind to the start and rescan in the protocol state,
        // which stops at this same colon.
        if (is_char(m_index, ':')) rewind_and_set(State::protocol);
        break;
      case State::protocol:
        if (is_char(m_index, ':')) {
          // The protocol text is compiled as a pattern to learn whether it can match a special
          // scheme; "http*" matches "http" and "https", so it counts as special.
          if (auto r = compute_protocol_special(); !r) return r;
          State next = State::pathname;
          std::size_t skip = 1;
          // "://" skips three tokens into the authority. A special protocol without "//", as in
          // "https:a.com", still reads an authority after skipping only the colon; any other, as
          // in "mailto:x", goes straight to the pathname.
          if (is_char(m_index + 1, '/') && is_char(m_index + 2, '/')) {
            next = State::authority;
            skip = 3;
          } else if (m_protocol_special) {
            next = State::authority;
          }
          change_state(next, skip);
        }
        break;
      case State::authority:
        // An "@" means the authority starts with userinfo, so rewind and read it again from its
        // start as the username.
        if (is_char(m_index, '@')) {
          rewind_and_set(State::username);
        } else if (is_char(m_index, '/') || is_search_prefix() || is_char(m_index, '#')) {
          rewind_and_set(State::hostname);
        }
        break;
      case State::username:
        if (is_char(m_index, ':')) {
          change_state(State::password, 1);
        } else if (is_char(m_index, '@')) {
          change_state(State::hostname, 1);
        }
        break;
      case State::password:
        if (is_char(m_index, '@')) change_state(State::hostname, 1);
        break;
      case State::hostname:
        // The bracket depth keeps the colons inside an IPv6 literal such as "[::1]" from starting
        // the port.
        if (is_char(m_index, '[')) {
          ++m_ipv6_depth;
        } else if (is_char(m_index, ']')) {
          --m_ipv6_depth;
        } else if (is_char(m_index, ':') && m_ipv6_depth == 0) {
          change_state(State::port, 1);
        } else {
          leave_for_path_search_or_hash();
        }
        break;
      case State::port:
        leave_for_path_search_or_hash();
        break;
      case State::pathname:
        if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (is_char(m_index, '#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::search:
        if (is_char(m_index, '#')) change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
    return {};
  }

  // Skip 0 keeps "/" as the first character of the pathname, while "?" and "#" are delimiters and
  // are skipped.
  void leave_for_path_search_or_hash() {
    if (is_char(m_index, '/')) {
      change_state(State::pathname, 0);
    } else if (is_search_prefix()) {
      change_state(State::search, 1);
    } else if (is_char(m_index, '#')) {
      change_state(State::hash, 1);
    }
  }

  const UrlPatternToken& token_at(std::size_t i) const {
    // Past the end it returns the end token that the tokenizer appends to every list, so lookahead
    // such as m_index + 2 compares against an empty value.
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
  }

  // A literal character of the string (not pattern syntax).
  bool is_char(std::size_t i, char c) const {
    // Pattern syntax never counts as a delimiter: a "*" or a ":name" token fails this check even
    // when its text is one character.
    const UrlPatternToken& t = token_at(i);
    return t.value.size() == 1 && t.value[0] == c &&
           (t.type == TokenType::character || t.type == TokenType::escaped_char ||
            t.type == TokenType::invalid_char);
  }

  // "?" starts the search unless it is a modifier of the group before it.
  bool is_search_prefix() const {
    if (is_char(m_index, '?')) return true;
    // An unescaped "?" is an other_modifier token. It starts the search unless it follows
    // something it can modify: in "/a?x" it follows the character "a" and starts the search, in
    // "/:id?" it makes :id optional.
    if (token_at(m_index).value != "?") return false;
    if (m_index == 0) return true;
    const TokenType previous = m_tokens[m_index - 1].type;
    return previous != TokenType::name && previous != TokenType::regexp &&
           previous != TokenType::close && previous != TokenType::asterisk;
  }

  std::string component_text() const {
    // The text is sliced from the input by token start offsets, so escapes and pattern syntax stay
    // raw for compile_url_pattern_component to parse again.
    const std::size_t begin = token_at(m_component_start).index;
    return std::string(m_input.substr(begin, token_at(m_index).index - begin));
  }

  void change_state(State next, std::size_t skip) {
    if (auto c = component_of(m_state)) m_result[*c] = component_text();
    if (m_state != State::init && next != State::done) {
      const bool before_host = m_state == State::protocol || m_state == State::authority ||
                               m_state == State::username || m_state == State::password;
      const bool before_path = before_host || m_state == State::hostname || m_state == State::port;
      if (before_host &&
          (next == State::port || next == State::pathname || next == State::search ||
           next == State::hash) &&
          !m_result[k_hostname]) {
        m_result[k_hostname] = "";
      }
      if (before_path && (next == State::search || next == State::hash) && !m_result[k_pathname]) {
        m_result[k_pathname] = m_protocol_special ? "/" : "";
      }
      if ((before_path || m_state == State::pathname) && next == State::hash &&
          !m_result[k_search]) {
        m_result[k_search] = "";
      }
    }
    m_state = next;
    m_index += skip;
    m_component_start = m_index;
    // m_component_start now points at the new component's first token, and a zero increment keeps
    // run from stepping past it.
    m_increment = 0;
  }

  void rewind() {
    m_index = m_component_start;
    m_increment = 0;
  }
  void rewind_and_set(State next) {
    rewind();
    m_state = next;
  }

  UrlPatternResult<void> compute_protocol_special() {
    // Invalid fixed scheme characters already fail here, before the component texts are complete.
    auto protocol = ARVEL_TRY(compile_url_pattern_component(component_text(), encode_protocol, {}));
    m_protocol_special = std::ranges::any_of(k_special_schemes, [&](std::string_view scheme) {
      return std::regex_match(scheme.begin(), scheme.end(), protocol);
    });
    return {};
  }

  std::string_view m_input;
  std::vector<UrlPatternToken> m_tokens;
  ComponentTexts m_result;
  State m_state = State::init;
  // Current token; m_increment is how far run advances after a step, 1 normally and 0 after a
  // state change or rewind.
  std::size_t m_index = 0;
  std::size_t m_increment = 1;
  // Token index where the text of the current component begins.
  std::size_t m_component_start = 0;
  // Depth of open "{" groups; while above zero tokens do not change state.
  int m_group_depth = 0;
  int m_ipv6_depth = 0;
  bool m_protocol_special = false;
};

// The username and password of a URL, read from its serialisation.
std::pair<std::string_view, std::string_view> userinfo(const Url& url) {
  const std::string_view text = url.as_str();
  const std::size_t after_scheme = url.scheme().size() + 1;
  if (text.substr(after_scheme, 2) != "//") return {};
  const std::size_t begin = after_scheme + 2;
  const std::string_view authority = text.substr(begin, text.find_first_of("/?#", begin) - begin);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return {};
  const std::string_view info = authority.substr(0, at);
  const std::size_t colon = info.find(':');
  if (colon == std::string_view::npos) return {info, {}};
  return {info.substr(0, colon), info.substr(colon + 1)};
}

}  // namespace

UrlPatternResult<UrlPattern> UrlPattern::compile(std::string_view pattern) {
  auto parsed = ARVEL_TRY(ConstructorStringParser(pattern).run());
  ComponentTexts& texts = parsed;
  if (!texts[k_protocol]) {
    return fail(fmt::format("URL pattern \"{}\" has no protocol and no base URL", pattern));
  }
  for (auto& text : texts) {
    // Every component the string leaves out becomes "*", a full wildcard that matches any value,
    // including an empty one.
    if (!text) text = "*";
  }
  if (const auto port = Url::default_port(*texts[k_protocol]);
      Url::is_special_scheme(*texts[k_protocol]) && port &&
      *texts[k_port] == std::to_string(*port)) {
    texts[k_port] = "";
  }

  UrlPattern out;
  const UrlPatternOptions none;
  // Username and password escape the userinfo delimiters, hostname labels split on "." with no
  // prefix, and search escapes "#" so a literal one cannot end it.
  const std::array<std::pair<UrlPatternEncoder, UrlPatternOptions>, k_component_count> how = {{
      {encode_protocol, none},
      {percent_encoder("/:;=@[\\]?#"), none},
      {percent_encoder("/:;=@[\\]?#"), none},
      {encode_hostname, {.delimiter = ".", .prefix = ""}},
      {encode_port, none},
      {percent_encoder("?#"), none},  // options set below
      {percent_encoder("#"), none},
      {percent_encoder(""), none},
  }};
  for (std::size_t i = 0; i < k_component_count; ++i) {
    UrlPatternOptions options = how[i].second;
    if (i == k_pathname) {
      // Hierarchical paths of the special schemes have "/" segments.
      const std::regex& protocol = out.m_components[k_protocol];
      const bool special = std::ranges::any_of(k_special_schemes, [&](std::string_view scheme) {
        return std::regex_match(scheme.begin(), scheme.end(), protocol);
      });
      if (special) options = {.delimiter = "/", .prefix = "/"};
    }
    auto compiled = ARVEL_TRY(compile_url_pattern_component(*texts[i], how[i].first, options));
    out.m_components[i] = std::move(compiled);
  }
  return out;
}

bool UrlPattern::test(const Url& url) const {
  const auto [username, password] = userinfo(url);
  // The port is compared as decimal text, and a URL without a port gives "", which matches the
  // empty port pattern set for a host given without one.
  const std::string port = url.port() ? std::to_string(*url.port()) : "";
  const std::array<std::string_view, k_component_count> inputs = {
      url.scheme(),
      username,
      password,
      url.host_str(),
      port,
      url.path(),
      url.query().value_or(""),
      url.fragment().value_or(""),
  };
  try {
    for (std::size_t i = 0; i < k_component_count; ++i) {
      // Each regex is anchored at both ends, so a component must match in full; the first mismatch
      // returns false.
      if (!std::regex_match(inputs[i].begin(), inputs[i].end(), m_components[i])) return false;
    }
  } catch (const std::regex_error&) {
    // Too complex to evaluate against this input: no match.
    return false;
  }
  return true;
}

}  // namespace arvel::acl
