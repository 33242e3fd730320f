#pragma once

#include <memory>
#include <string>

namespace arvel {
class Url;
}

namespace arvel::acl {

class UrlPattern;

// A remote origin a grant covers, as a WHATWG URL Pattern. The pattern is compiled once, when the
// value is made, and shared by every copy.
class RemoteUrlPattern {
 public:
  // A source that does not compile gives a pattern that matches no URL.
  explicit RemoteUrlPattern(std::string source);

  [[nodiscard]] const std::string& source() const { return m_source; }
  // Whether the source compiled.
  [[nodiscard]] bool is_valid() const { return m_pattern != nullptr; }

  // Whether `url`, taken whole, matches the pattern; a pattern that cannot be evaluated against
  // the URL does not match.
  [[nodiscard]] bool test(const Url& url) const;

  friend bool operator==(const RemoteUrlPattern& a, const RemoteUrlPattern& b) {
    return a.m_source == b.m_source;
  }

 private:
  std::string m_source;
  std::shared_ptr<const UrlPattern> m_pattern;
};

}  // namespace arvel::acl
