#include "utils/url.h"

#include "utils/percent_encoding.h"
#include "utils/try.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace arvel {
namespace {

std::string to_lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// WHATWG URL pre-processing: leading and trailing C0 controls and spaces are stripped, ASCII tab
// and newline removed anywhere.
std::string preprocess(std::string_view text) {
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  // What a WHATWG parser percent-encodes is encoded here, so that the RFC 3986 grammar
  // underneath accepts what a browser accepts.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (is_url_percent_encoded(c)) {
      append_percent_encoded(out, c);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// RFC 3986 section 5.2.4, on the encoded path.
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 1;  // the path begins with "/"
  bool trailing_slash = false;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (segment == ".") {
      trailing_slash = last;
    } else if (segment == "..") {
      if (!out.empty()) out.pop_back();
      trailing_slash = last;
    } else {
      out.push_back(segment);
      trailing_slash = false;
    }
    start = end + 1;
  }
  std::string result;
  for (auto segment : out) {
    result += '/';
    result += segment;
  }
  if (trailing_slash || result.empty()) result += '/';
  return result;
}

bool has_scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return false;
}

// Applies the serialisation rules; the result is the URL's serialised text.
std::expected<std::string, UrlError> finish(const boost::urls::url_view_base& u);

}  // namespace

bool Url::is_special_scheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> k_special = {"http", "https", "ws",
                                                                 "wss",  "ftp",   "file"};
  return std::find(k_special.begin(), k_special.end(), scheme) != k_special.end();
}

std::optional<std::uint16_t> Url::default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::expected<Url, UrlError> Url::parse(std::string_view text) {
  const std::string input = preprocess(text);
  if (!has_scheme(input)) return std::unexpected(UrlError{"relative URL without a base"});
  auto parsed = boost::urls::parse_uri(input);
  if (!parsed) {
    // Tell the common faults apart the way a WHATWG parser reports them.
    auto authority_start = input.find("://");
    if (authority_start != std::string::npos) {
      const std::string_view rest = std::string_view(input).substr(authority_start + 3);
      const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
      const auto colon = authority.rfind(':');
      if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (!port.empty() && port.find_first_not_of("0123456789") != std::string_view::npos) {
          return std::unexpected(UrlError{"invalid port number"});
        }
      }
      if (authority.starts_with('[')) return std::unexpected(UrlError{"invalid IPv6 address"});
    }
    return std::unexpected(UrlError{"invalid domain character"});
  }
  auto serialized = ARVEL_TRY(finish(*parsed));
  return from_normalized(std::move(serialized));
}

std::expected<Url, UrlError> Url::join(std::string_view reference) const {
  const std::string input = preprocess(reference);
  auto ref = boost::urls::parse_uri_reference(input);
  if (!ref) return std::unexpected(UrlError{"invalid domain character"});
  auto base = boost::urls::parse_uri(m_serialized);
  if (!base) return std::unexpected(UrlError{"invalid domain character"});
  boost::urls::url dest;
  auto resolved = boost::urls::resolve(*base, *ref, dest);
  if (!resolved) return std::unexpected(UrlError{"relative URL without a base"});
  auto serialized = ARVEL_TRY(finish(dest));
  return from_normalized(std::move(serialized));
}

Url Url::from_normalized(std::string serialized) {
  Url url;
  url.m_serialized = std::move(serialized);
  const std::string& s = url.m_serialized;
  const boost::urls::url_view v = *boost::urls::parse_uri(s);
  auto offset = [&](std::string_view part) { return static_cast<std::size_t>(part.data() - s.data()); };
  url.m_scheme_end = v.scheme().size();
  url.m_has_host = v.has_authority();
  if (url.m_has_host) {
    const std::string_view host = v.encoded_host_address();
    url.m_host_begin = offset(host);
    url.m_host_end = url.m_host_begin + host.size();
    url.m_host_is_name = v.host_type() == boost::urls::host_type::name && !host.empty();
    if (v.has_port()) url.m_port = v.port_number();
  }
  const std::string_view path = v.encoded_path();
  // Boost.URL views point into the buffer even when empty, so an empty path still has its place.
  url.m_path_begin = offset(path);
  url.m_path_end = url.m_path_begin + path.size();
  // The "/." written before a host-less path that begins with "//" is not part of the path.
  if (!url.m_has_host && path.starts_with("/.//")) url.m_path_begin += 2;
  if (v.has_query()) {
    const std::string_view q = v.encoded_query();
    url.m_query = std::pair{offset(q), q.size()};
  }
  if (v.has_fragment()) {
    const std::string_view f = v.encoded_fragment();
    url.m_fragment = std::pair{offset(f), f.size()};
  }
  return url;
}

std::string_view Url::scheme() const { return std::string_view(m_serialized).substr(0, m_scheme_end); }

std::string_view Url::host_str() const {
  return std::string_view(m_serialized).substr(m_host_begin, m_host_end - m_host_begin);
}

std::optional<std::string_view> Url::domain() const {
  if (!m_host_is_name) return std::nullopt;
  return host_str();
}

std::optional<std::uint16_t> Url::port_or_known_default() const {
  if (m_port) return m_port;
  return default_port(scheme());
}

std::string_view Url::path() const {
  return std::string_view(m_serialized).substr(m_path_begin, m_path_end - m_path_begin);
}

std::optional<std::string_view> Url::query() const {
  if (!m_query) return std::nullopt;
  return std::string_view(m_serialized).substr(m_query->first, m_query->second);
}

std::optional<std::string_view> Url::fragment() const {
  if (!m_fragment) return std::nullopt;
  return std::string_view(m_serialized).substr(m_fragment->first, m_fragment->second);
}

std::string Url::origin_str() const {
  std::string out(scheme());
  out += "://";
  out += host_str();
  if (m_port) {
    out += ':';
    out += std::to_string(*m_port);
  }
  return out;
}

namespace {

std::expected<std::string, UrlError> finish(const boost::urls::url_view_base& u) {
  // The serialisation is composed here rather than by mutating a Boost.URL object: Boost 1.81
  // turns a set path of "/" behind an authority into "/./".
  const std::string scheme = to_lower(u.scheme());
  const bool special = Url::is_special_scheme(scheme);
  std::string out = scheme + ":";

  if (u.has_authority()) {
    std::string_view path = u.encoded_path();
    // Boost 1.81 reads "host:abc/" as an empty port followed by the path "abc/".
    if (!path.empty() && path.front() != '/') return std::unexpected(UrlError{"invalid port number"});
    const std::string_view host = u.encoded_host();
    if (special && scheme != "file" && host.empty()) return std::unexpected(UrlError{"empty host"});
    out += "//";
    if (u.has_userinfo()) {
      out += u.encoded_userinfo();
      out += '@';
    }
    out += u.host_type() == boost::urls::host_type::name ? to_lower(host) : std::string(host);
    const std::string_view port = u.port();
    if (!port.empty()) {
      unsigned value = 0;
      auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
      if (ec != std::errc{} || end != port.data() + port.size() || value > 65535) {
        return std::unexpected(UrlError{"invalid port number"});
      }
      if (Url::default_port(scheme) != value) out += ":" + std::to_string(value);
    }
    if (path.empty()) {
      if (special) out += '/';
    } else {
      out += remove_dot_segments(path);
    }
  } else {
    // "http:example.com" has no authority; WHATWG would read the path as the host.
    if (special) return std::unexpected(UrlError{"empty host"});
    const std::string_view path = u.encoded_path();
    const std::string normalized =
        path.starts_with('/') ? remove_dot_segments(path) : std::string(path);
    // WHATWG URL: without a host, a path that begins with "//" is written after "/." so that the
    // text is not read back as an authority ("foo:/..//x" is "foo:/.//x", not "foo://x").
    if (normalized.starts_with("//")) out += "/.";
    out += normalized;
  }
  if (u.has_query()) {
    out += '?';
    out += u.encoded_query();
  }
  if (u.has_fragment()) {
    out += '#';
    out += u.encoded_fragment();
  }
  return out;
}

}  // namespace
}  // namespace arvel
