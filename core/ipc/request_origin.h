#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "utils/url.h"

namespace arvel {

// Where a command request comes from: the application's own content, or a remote page with its
// URL.
class RequestOrigin {
 public:
  [[nodiscard]] static RequestOrigin local() { return RequestOrigin(std::nullopt); }
  [[nodiscard]] static RequestOrigin remote(Url url) { return RequestOrigin(std::move(url)); }

  [[nodiscard]] bool is_local() const { return !m_remote_url; }
  // The page URL of a remote origin; nothing for a local one.
  [[nodiscard]] const Url* remote_url() const { return m_remote_url ? &*m_remote_url : nullptr; }

  friend bool operator==(const RequestOrigin&, const RequestOrigin&) = default;

 private:
  explicit RequestOrigin(std::optional<Url> url) : m_remote_url(std::move(url)) {}
  std::optional<Url> m_remote_url;
};

// Whether a URL scheme belongs to a custom protocol registered with the web view layer. The
// caller's predicate takes that registry's lock for the lookup.
using IsCustomScheme = std::function<bool(std::string_view scheme)>;

// Classifies the URL of a request. It is local when, tested in this order: it has the scheme and
// domain of "arvel://localhost"; it has the scheme, host and port of `base_url` (the address the
// application resolves its window content against); or its scheme is a registered custom
// protocol. Otherwise it is remote with that URL.
[[nodiscard]] RequestOrigin classify_origin(const Url& request_url, const Url& base_url,
                                            const IsCustomScheme& is_custom_scheme);

}  // namespace arvel
