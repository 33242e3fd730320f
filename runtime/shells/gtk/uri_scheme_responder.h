#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <optional>

#include "runtime/platform/types.h"
#include "runtime/shells/gtk/page_body_route.h"

namespace arvel::runtime::gtk {

// Reads a custom-scheme request: method, URI, every header and the whole body.
[[nodiscard]] platform::HttpRequest read_scheme_request(WebKitURISchemeRequest* request);

// Answers one custom-scheme request from any thread; the answer is handed to the main thread.
// Dropped unanswered, it answers an empty 500 response.
class UriSchemeResponder final : public platform::Responder {
 public:
  // Main thread only. With a page-body route, a large raw answer takes it.
  explicit UriSchemeResponder(WebKitURISchemeRequest* request,
                              std::optional<PageBodyRoute> route = std::nullopt);
  ~UriSchemeResponder() override;
  UriSchemeResponder(const UriSchemeResponder&) = delete;
  UriSchemeResponder& operator=(const UriSchemeResponder&) = delete;

  void respond(platform::HttpResponse response) override;

 private:
  // Holds a reference until the answer is given; released on the main thread.
  std::atomic<WebKitURISchemeRequest*> m_request;
  std::optional<PageBodyRoute> m_route;  // used on the main thread only
};

}  // namespace arvel::runtime::gtk
