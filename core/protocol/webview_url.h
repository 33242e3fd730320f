#pragma once

#include <string>

#include "core/app/error.h"
#include "utils/config/config.h"
#include "utils/config/webview_url.h"
#include "utils/url.h"

namespace arvel::protocol {

// The address of the app-content protocol's root, where application paths are resolved.
inline constexpr std::string_view k_app_content_base = "arvel://localhost";

// The base URL of application paths: the front-end location when the build section gives it as
// a URL, otherwise "arvel://localhost".
[[nodiscard]] Url base_url(const config::Config& config);

// The URL a web view first loads. External and custom-protocol URLs are used as they are; the
// application path "index.html" is the base itself, any other path is resolved against the base.
// Fails with `InvalidUrl` when the path cannot be resolved and with `InvalidWebviewUrl` for a
// "data" URL, which this build cannot load.
[[nodiscard]] Result<Url> choose_webview_url(const config::WebviewUrl& url, const Url& base);

// The origin that app-content responses name in "Access-Control-Allow-Origin": "null" for a
// "data" URL or a URL without host, otherwise scheme "://" host, plus ":" port when the URL has
// an explicit, non-default port.
[[nodiscard]] std::string window_origin(const Url& url);

}  // namespace arvel::protocol
