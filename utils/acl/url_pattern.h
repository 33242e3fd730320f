#pragma once

#include <array>
#include <regex>
#include <string_view>

#include "utils/acl/url_pattern_component.h"

namespace arvel {
class Url;
}

namespace arvel::acl {

// A WHATWG URL Pattern compiled from its constructor string ("https://*.example.com",
// "http://localhost:*", "https://a.com/api/:id"). A component the string leaves out matches
// anything; a host without a port matches only the default port.
class UrlPattern {
 public:
  // Fails for a malformed pattern, a fixed text that is not valid in its component, a bad regexp
  // group, or a string without a protocol (there is no base URL to take one from).
  [[nodiscard]] static UrlPatternResult<UrlPattern> compile(std::string_view pattern);

  // Whether every component of `url` matches its component pattern.
  [[nodiscard]] bool test(const Url& url) const;

  // Protocol, username, password, hostname, port, pathname, search, hash.
  static constexpr std::size_t k_component_count = 8;

 private:
  UrlPattern() = default;
  std::array<std::regex, k_component_count> m_components;
};

}  // namespace arvel::acl
