#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/types.h"
#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {

// The page-body route: a large raw answer goes to the page that asked in a sealed memory file,
// through the web-process extension (page_extension/), instead of the custom-scheme stream,
// which the engine moves in 8 KiB pieces of shared memory each.
//
// A request opts in with the header "Arvel-Page-Body" carrying a token the page drew; the shell
// takes the header out before the request goes on, so handlers see the request as it was. The
// answer then carries the same status and headers, an empty body and "Arvel-Page-Body: <token>",
// and the bytes follow as a user message to that web view's page, which hands them to the
// callback that names the token.
struct PageBodyRoute {
  GObjectPtr<WebKitWebView> view;
  std::string token;
};

// The request header, both ways.
inline constexpr const char* k_page_body_header = "Arvel-Page-Body";
// Smaller raw answers stay on the scheme stream, which is as fast for them.
inline constexpr std::size_t k_page_body_threshold = 64 * 1024;

// Takes the opt-in header out of `request`; a route when it carried a well-formed token (1 to 64
// letters and digits).
[[nodiscard]] std::optional<PageBodyRoute> take_page_body_route(platform::HttpRequest& request,
                                                                WebKitWebView* view);

// Sends `response`'s body on `route` when it is a large raw 200 answer, leaving the response with
// an empty body and the route's header; otherwise (or when the memory file cannot be made)
// leaves it as it is. Main thread only.
void send_page_body(const PageBodyRoute& route, platform::HttpResponse& response);

// The directory of the web-process extension: $ARVEL_PAGE_EXTENSION_DIR, else the build tree's,
// else the installed one.
[[nodiscard]] std::string page_extension_directory();

}  // namespace arvel::runtime::gtk
