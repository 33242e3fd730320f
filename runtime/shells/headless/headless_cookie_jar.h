#pragma once

#include <vector>

#include "runtime/platform/types.h"
#include "utils/url.h"

namespace arvel::runtime::headless {

// The cookies of one web context. A cookie is named by its name, domain and path: setting one
// replaces the cookie of the same name, domain and path, and a cookie whose expiry has passed is
// gone.
class HeadlessCookieJar {
 public:
  void set(const platform::Cookie& cookie);
  void remove(const platform::Cookie& cookie);
  void clear() { m_cookies.clear(); }
  // Every cookie that has not expired, in the order they were first set.
  [[nodiscard]] std::vector<platform::Cookie> all() const;
  // The cookies a request to `url` carries (RFC 6265 domain and path matching; secure cookies
  // only over https). A cookie without a domain goes to every host.
  [[nodiscard]] std::vector<platform::Cookie> for_url(const Url& url) const;

 private:
  std::vector<platform::Cookie> m_cookies;
};

}  // namespace arvel::runtime::headless
