#pragma once

#include <functional>
#include <string_view>

#include "runtime/platform/types.h"
#include "utils/assets/assets.h"
#include "utils/config/config.h"

namespace arvel::protocol {

namespace platform = runtime::platform;

// A web view's hook that sees every successful app-content response before it is sent and may
// change it.
using WebResourceRequestHandler =
    std::function<void(const platform::HttpRequest&, platform::HttpResponse&)>;

// Answers one request of the app-content ("arvel") protocol. The path is the request URI, cut at
// the first "?" or "#", after "arvel://localhost" (empty for any other URI). A found asset is
// answered with status 200, the configured security headers, "Access-Control-Allow-Origin" with
// `window_origin`, "Content-Type" and, for a page with a policy, "Content-Security-Policy"; then
// `handler`, when given, may change the response. A missing asset or a header value that cannot
// be sent gives status 500 with "text/plain", the origin header and the error text as body, which
// `handler` does not see.
[[nodiscard]] platform::HttpResponse serve_app_content(const platform::HttpRequest& request,
                                                       const Assets& assets,
                                                       const config::Config& config,
                                                       std::string_view window_origin,
                                                       const WebResourceRequestHandler* handler);

}  // namespace arvel::protocol
