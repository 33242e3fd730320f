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
// Once the extension reported itself in the web view's page, a request that carries a callback
// id ("Arvel-Callback", drawn by the page's invoke script) is eligible: its answer then carries
// the same status and headers, an empty body and "Arvel-Page-Body: <callback id>", and the bytes
// follow as a user message to that web view's page, which hands them to the callback that names
// the id. The request itself goes on unchanged.
struct PageBodyRoute {
  GObjectPtr<WebKitWebView> view;
  std::string token;
};

// The answer header that names the body's token.
inline constexpr const char* k_page_body_header = "Arvel-Page-Body";
// The user message the extension sends when a page is created.
inline constexpr const char* k_page_extension_ready = "arvel-page-extension";
// Smaller raw answers stay on the scheme stream, which is as fast for them.
inline constexpr std::size_t k_page_body_threshold = 64 * 1024;

// A route for `request` when `view`'s page has the extension and the request carries a callback
// id (1 to 10 digits).
[[nodiscard]] std::optional<PageBodyRoute> page_body_route(const platform::HttpRequest& request,
                                                           WebKitWebView* view);
// Records that `view`'s page has the extension (on its "arvel-page-extension" message).
void mark_page_extension(WebKitWebView* view);

// Sends `response`'s body on `route` when it is a large raw 200 answer, leaving the response with
// an empty body and the route's header; otherwise (or when the memory file cannot be made)
// leaves it as it is. Main thread only.
void send_page_body(const PageBodyRoute& route, platform::HttpResponse& response);

// The directory of the web-process extension: $ARVEL_PAGE_EXTENSION_DIR; else, for a program
// inside the build tree, the tree's; else the application's own copy next to its program
// (<prefix>/lib/<program>/web-extensions, see arvel_install_application); else the installed
// framework's.
[[nodiscard]] std::string page_extension_directory();

}  // namespace arvel::runtime::gtk
