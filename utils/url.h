#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace arvel {

// Why a text is not a URL. `message()` gives the parser's text ("relative URL without a base",
// "empty host", "invalid port number", ...).
struct UrlError {
  std::string reason;
  [[nodiscard]] const std::string& message() const { return reason; }
};

// An absolute URL, parsed and serialised by the WHATWG URL rules this framework relies on (on top
// of Boost.URL): scheme and host of special schemes in lower case, default port dropped, an empty
// path of a special scheme ("http", "https", "ws", "wss", "ftp", "file") serialised as "/".
class Url {
 public:
  // Parses an absolute URL; a relative reference fails with "relative URL without a base".
  [[nodiscard]] static std::expected<Url, UrlError> parse(std::string_view text);

  // Resolves `reference` against this URL (RFC 3986 resolution, then the same normalisation).
  [[nodiscard]] std::expected<Url, UrlError> join(std::string_view reference) const;

  [[nodiscard]] const std::string& as_str() const { return m_serialized; }
  [[nodiscard]] std::string_view scheme() const;
  // The host as serialised ("localhost", "127.0.0.1", "[::1]"); empty when there is none.
  [[nodiscard]] std::string_view host_str() const;
  [[nodiscard]] bool has_host() const { return m_has_host; }
  // The domain: the host when it is a name, nothing for an IP address or no host.
  [[nodiscard]] std::optional<std::string_view> domain() const;
  // The explicit port, nothing when absent or the scheme's default.
  [[nodiscard]] std::optional<std::uint16_t> port() const { return m_port; }
  // The explicit port or the scheme's default port.
  [[nodiscard]] std::optional<std::uint16_t> port_or_known_default() const;
  [[nodiscard]] std::string_view path() const;
  [[nodiscard]] std::optional<std::string_view> query() const;
  [[nodiscard]] std::optional<std::string_view> fragment() const;
  // scheme "://" host [":" port], the part two URLs of one origin share.
  [[nodiscard]] std::string origin_str() const;

  [[nodiscard]] static bool is_special_scheme(std::string_view scheme);
  [[nodiscard]] static std::optional<std::uint16_t> default_port(std::string_view scheme);

  friend bool operator==(const Url& a, const Url& b) { return a.m_serialized == b.m_serialized; }

 private:
  Url() = default;
  // Records where each component lies in an already normalised serialisation.
  static Url from_normalized(std::string serialized);
  std::string m_serialized;
  std::size_t m_scheme_end = 0;  // index of ':'
  std::size_t m_host_begin = 0, m_host_end = 0;
  std::size_t m_path_begin = 0, m_path_end = 0;
  std::optional<std::pair<std::size_t, std::size_t>> m_query, m_fragment;
  bool m_has_host = false;
  bool m_host_is_name = false;
  std::optional<std::uint16_t> m_port;
};

}  // namespace arvel
