/*
 * Keeps a web context's cookies in a vector, in the order they were first set, and picks the ones
 * a request carries. Two cookies count as the same when their names match, their domains match
 * once lower-cased and stripped of a leading dot, and their paths match with "/" as the default;
 * set and remove both use that identity. Expiry is checked against the system clock on every read,
 * so all and for_url skip a cookie whose expiry has passed even while it is still stored.
 */
#include "runtime/shells/headless/headless_cookie_jar.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <string_view>

namespace arvel::runtime::headless {
namespace {

using platform::Cookie;

// Folds case byte by byte; the unsigned char cast keeps std::tolower defined for bytes above 127.
std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The domain as compared: lower case, without a leading dot.
std::string canonical_domain(const std::optional<std::string>& domain) {
  if (!domain) return {};
  std::string_view d = *domain;
  if (d.starts_with('.')) d.remove_prefix(1);
  return lower(d);
}

bool same_cookie(const Cookie& a, const Cookie& b) {
  return a.name == b.name && canonical_domain(a.domain) == canonical_domain(b.domain) &&
         a.path.value_or("/") == b.path.value_or("/");
}

// Expiry is in whole seconds since the epoch, and a cookie that expires in the current second
// already counts as expired.
bool expired(const Cookie& cookie) {
  if (!cookie.expires) return false;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return *cookie.expires <= now;
}

bool domain_matches(const Cookie& cookie, std::string_view host) {
  if (!cookie.domain) return true;
  const std::string domain = canonical_domain(cookie.domain);
  const std::string h = lower(host);
  if (h == domain) return true;
  return h.size() > domain.size() && h.ends_with(domain) && h[h.size() - domain.size() - 1] == '.';
}

// Matches whole path segments: cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx",
// and "/docs/" matches "/docs/a" through its trailing slash.
bool path_matches(const Cookie& cookie, std::string_view path) {
  const std::string cookie_path = cookie.path.value_or("/");
  if (path.empty()) path = "/";
  if (path == cookie_path) return true;
  return path.starts_with(cookie_path) &&
         (cookie_path.ends_with('/') || path[cookie_path.size()] == '/');
}

}  // namespace

// An expired cookie acts as a deletion: it removes the stored cookie with the same identity and is
// not stored itself. A replacement keeps the old cookie's position in the vector.
void HeadlessCookieJar::set(const Cookie& cookie) {
  auto it = std::find_if(m_cookies.begin(), m_cookies.end(),
                         [&](const Cookie& c) { return same_cookie(c, cookie); });
  if (expired(cookie)) {
    if (it != m_cookies.end()) m_cookies.erase(it);
  } else if (it != m_cookies.end()) {
    *it = cookie;
  } else {
    m_cookies.push_back(cookie);
  }
}

void HeadlessCookieJar::remove(const Cookie& cookie) {
  std::erase_if(m_cookies, [&](const Cookie& c) { return same_cookie(c, cookie); });
}

std::vector<Cookie> HeadlessCookieJar::all() const {
  std::vector<Cookie> result;
  for (const auto& cookie : m_cookies) {
    if (!expired(cookie)) result.push_back(cookie);
  }
  return result;
}

std::vector<Cookie> HeadlessCookieJar::for_url(const Url& url) const {
  std::vector<Cookie> result;
  for (const auto& cookie : m_cookies) {
    if (expired(cookie)) continue;
    if (cookie.secure && url.scheme() != "https") continue;
    if (!domain_matches(cookie, url.host_str()) || !path_matches(cookie, url.path())) continue;
    result.push_back(cookie);
  }
  return result;
}

}  // namespace arvel::runtime::headless
