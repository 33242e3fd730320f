/*
 * Builds the two entry points through which a page's command requests reach dispatch. The scheme
 * handler filters by method, finds the web view by label, parses the POST with parse_ipc_request
 * and hands on_message a closure that owns the responder. The HTTP answer is therefore sent
 * whenever dispatch finishes. The message-channel handler parses the posted text and takes the
 * page URL from the request URI. It answers by pushing a script into the page rather than by
 * responding.
 */
#include "core/ipc/ipc_protocol.h"

#include "core/ipc/dispatch.h"
#include "core/ipc/ipc_response.h"
#include "core/ipc/message_channel_parser.h"
#include "core/ipc/request_parser.h"
#include "core/webview/webview.h"

namespace arvel {

using runtime::platform::HttpRequest;
using runtime::platform::Responder;

runtime::UriSchemeProtocolHandler ipc_protocol_handler(AppHandle app) {
  return [app = std::move(app)](const std::string& label, HttpRequest request,
                                std::unique_ptr<Responder> responder) {
    switch (classify_ipc_method(request.method)) {
      case IpcMethod::Options:
        responder->respond(ipc_options_response());
        return;
      case IpcMethod::Other:
        responder->respond(ipc_method_not_allowed_response());
        return;
      case IpcMethod::Post:
        break;
    }
    // The web view is looked up before parsing, so a request from an unknown label gets the
    // not-found 500 even when it would also fail to parse.
    auto webview = app.get_webview(label);
    if (!webview) {
      responder->respond(ipc_error_response(k_webview_not_found_text));
      return;
    }
    auto parsed = parse_ipc_request(request);
    if (!parsed) {
      responder->respond(ipc_error_response(parsed.error().message()));
      return;
    }
    // The callback takes sole ownership of the responder. The callback ids are ignored because the
    // HTTP answer itself says ok or error.
    on_message(*webview, std::move(*parsed),
               [responder = std::move(responder)](const Webview&, const std::string&,
                                                  InvokeResponse response, CallbackFn,
                                                  CallbackFn) mutable {
                 responder->respond(ipc_invoke_response(std::move(response)));
               });
  };
}

runtime::WebviewIpcHandler message_channel_handler(AppHandle app) {
  return [app = std::move(app)](runtime::DetachedWebview detached, HttpRequest request) {
    auto webview = app.get_webview(detached.label);
    // With no web view there is no page to report to, so the message is dropped without a trace.
    if (!webview) return;
    const std::string_view text(reinterpret_cast<const char*>(request.body.data()),
                                request.body.size());
    auto message = parse_channel_message(text);
    if (!message) {
      (void)webview->scripts().push(console_error_script(message.error().message()));
      return;
    }
    // The web view reports the page's own URL, which always parses; anything else is dropped.
    auto page_url = Url::parse(request.uri);
    // The page URL becomes the request url, so the message is dropped rather than sent with an
    // empty one.
    if (!page_url) return;
    on_message(*webview, to_invoke_request(std::move(*message), std::move(*page_url)),
               [](const Webview& target, const std::string&, InvokeResponse response,
                  CallbackFn callback, CallbackFn error) {
                 (void)target.scripts().push(callback_script(response, callback, error));
               });
  };
}

}  // namespace arvel
