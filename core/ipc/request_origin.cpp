/*
 * Decides whether a request URL counts as the application's own content or as a remote page. A
 * lazily built static holds the parsed app-content base URL, and classify_origin tries three local
 * rules in turn before falling back to remote.
 */
#include "core/ipc/request_origin.h"

#include "core/protocol/webview_url.h"
#include "utils/fatal.h"

namespace arvel {
namespace {

const Url& app_content_url() {
  // Built on first use and only once; later calls return the same object.
  static const Url url = [] {
    auto parsed = Url::parse(protocol::k_app_content_base);
    // A base that does not parse goes to fatal instead of returning.
    if (!parsed) fatal("the app-content base URL does not parse");
    return *std::move(parsed);
  }();
  return url;
}

}  // namespace

RequestOrigin classify_origin(const Url& request_url, const Url& base_url,
                              const IsCustomScheme& is_custom_scheme) {
  const Url& app = app_content_url();
  if (request_url.scheme() == app.scheme() && request_url.domain() == app.domain()) {
    return RequestOrigin::local();
  }
  // Same scheme, host and port: the URL can be written relative to the base.
  if (request_url.scheme() == base_url.scheme() && request_url.has_host() == base_url.has_host() &&
      request_url.host_str() == base_url.host_str() && request_url.port() == base_url.port()) {
    return RequestOrigin::local();
  }
  // An empty predicate is skipped rather than called.
  if (is_custom_scheme && is_custom_scheme(request_url.scheme())) return RequestOrigin::local();
  return RequestOrigin::remote(request_url);
}

}  // namespace arvel
