/*
 * Compiles the source once when constructed. A failed compile leaves the pattern null, and test
 * then matches no URL.
 */
#include "utils/acl/remote_url_pattern.h"

#include "utils/acl/url_pattern.h"

namespace arvel::acl {

RemoteUrlPattern::RemoteUrlPattern(std::string source) : m_source(std::move(source)) {
  if (auto compiled = UrlPattern::compile(m_source)) {
    m_pattern = std::make_shared<const UrlPattern>(*std::move(compiled));
  }
}

bool RemoteUrlPattern::test(const Url& url) const {
  return m_pattern && m_pattern->test(url);
}

}  // namespace arvel::acl
