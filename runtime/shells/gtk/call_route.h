#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/platform/types.h"
#include "runtime/shells/gtk/call_socket.h"
#include "runtime/shells/gtk/page_body_route.h"

namespace arvel::runtime::gtk {

// The UI-process end of a page's call socket (call_socket.h). A command request from the page
// extension becomes the request a fetch of it would have made to the custom scheme: the same
// method, URL, body and headers, with those the engine adds (Origin and Referer of the document,
// as the default referrer policy gives them for a cross-origin request; Accept; User-Agent) where
// the engine puts them. Its answer (status, headers, body) goes back on the socket. A request
// from a page whose response named a referrer policy is declined: the page then fetches it.
// Main thread only.
class CallRoute : public std::enable_shared_from_this<CallRoute> {
 public:
  // Hands a request to the custom scheme's handler; `responder` answers it.
  using Dispatch =
      std::function<void(platform::HttpRequest request, std::unique_ptr<platform::Responder>)>;

  // Takes `fd`, the socket that `view`'s page sent.
  static std::shared_ptr<CallRoute> open(int fd, WebKitWebView* view, Dispatch dispatch);
  CallRoute(const CallRoute&) = delete;
  CallRoute& operator=(const CallRoute&) = delete;

  // Sends the answer to call `id`; dropped when the socket is gone.
  void answer(std::uint64_t id, const platform::HttpResponse& response);

 private:
  CallRoute(WebKitWebView* view, Dispatch dispatch);
  void handle(std::string frame);

  WebKitWebView* m_view;  // owns this route's owner
  Dispatch m_dispatch;
  std::unique_ptr<FrameSocket> m_socket;
};

}  // namespace arvel::runtime::gtk
