#pragma once

#include <string>
#include <utility>

namespace arvel {
class Url;
}

namespace arvel::acl {

// A remote origin a grant covers, as a WHATWG URL Pattern.
class RemoteUrlPattern {
 public:
  explicit RemoteUrlPattern(std::string source) : m_source(std::move(source)) {}

  [[nodiscard]] const std::string& source() const { return m_source; }

  // Whether `url`, taken whole, matches the pattern; a pattern that cannot be evaluated against
  // the URL does not match. Defined with the URL Pattern matcher that the runtime check brings;
  // until then nothing calls it, since no grant of the program is remote.
  [[nodiscard]] bool test(const Url& url) const;

  friend bool operator==(const RemoteUrlPattern& a, const RemoteUrlPattern& b) {
    return a.m_source == b.m_source;
  }

 private:
  std::string m_source;
};

}  // namespace arvel::acl
