#include "core/protocol/webview_url.h"

#include "utils/utf8_lossy.h"

namespace arvel::protocol {

Url base_url(const config::Config& config) {
  if (config.build.frontend_dist) {
    if (const Url* url = config.build.frontend_dist->url()) return *url;
  }
  // The constant is a valid absolute URL.
  return *Url::parse(k_app_content_base);
}

Result<Url> choose_webview_url(const config::WebviewUrl& url, const Url& base) {
  Url chosen = base;
  if (const Url* address = url.url()) {
    chosen = *address;
  } else {
    const std::string path = to_utf8_lossy(url.path()->native());
    if (path != "index.html") {
      auto joined = base.join(path);
      if (!joined) return std::unexpected(error::InvalidUrl{std::move(joined.error())});
      chosen = std::move(*joined);
    }
  }
  if (chosen.scheme() == "data") {
    // A data URL can be megabytes long, so the text does not repeat it.
    return std::unexpected(error::InvalidWebviewUrl{"data URLs are not supported by this build"});
  }
  return chosen;
}

std::string window_origin(const Url& url) {
  if (url.scheme() == "data" || !url.has_host() || url.host_str().empty()) return "null";
  return url.origin_str();
}

}  // namespace arvel::protocol
