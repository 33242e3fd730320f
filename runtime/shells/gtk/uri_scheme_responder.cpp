/*
 * Turns WebKit custom-scheme requests into platform HTTP requests and carries platform HTTP
 * responses back to WebKit. read_scheme_request copies the method, URI, headers and body out of a
 * request. A UriSchemeResponder holds a reference to the request in an atomic pointer; the first
 * respond, or the destructor with a 500, swaps the pointer out, so one answer at most is built.
 * That answer is packed into a PendingAnswer and handled on the main thread, where the response is
 * first passed to send_page_body when a route is present, then finish builds the WebKit response
 * from status, content type, headers and body.
 */
#include "runtime/shells/gtk/uri_scheme_responder.h"

#include <memory>
#include <string>
#include <utility>

#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {
namespace {

using SoupHeadersPtr = GOwned<SoupMessageHeaders, soup_message_headers_unref>;

// Appends up to 64 KiB per read and stops at end of stream (0) or on an error (-1); a 150 KiB body
// takes three reads plus a final zero-length one.
std::vector<std::uint8_t> read_all(GInputStream* stream) {
  std::vector<std::uint8_t> body;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    GError* raw_error = nullptr;
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, &raw_error);
    // A body that fails half-way is passed on as far as it was read.
    const GErrorPtr error(raw_error);
    if (n <= 0) break;
    body.insert(body.end(), buffer, buffer + n);
  }
  return body;
}

void finish(GObjectPtr<WebKitURISchemeRequest> request, platform::HttpResponse& response) {
  // The stream reads the body where it is: the GBytes takes the vector over instead of copying
  // it, which for a large body saves a fresh allocation as large as the body.
  const auto size = static_cast<gint64>(response.body.size());
  // The size is taken before this move, which may leave response.body empty; the vector lives on
  // the heap so its buffer outlives this function, and the free func deletes it when the last
  // GBytes reference goes.
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto answer = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(answer.get(), response.status,
                                        soup_status_get_phrase(response.status));
  if (auto type = response.header("Content-Type")) {
    webkit_uri_scheme_response_set_content_type(answer.get(), std::string(*type).c_str());
  }
  // Every header, Content-Type included, is copied into the response headers as well.
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  }
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request.get(), answer.get());
}

struct PendingAnswer {
  GObjectPtr<WebKitURISchemeRequest> request;
  platform::HttpResponse response;
  std::optional<PageBodyRoute> route;
};

// When a route is present, send_page_body sees the response before WebKit does; the route is then
// dropped so this request cannot use it again.
void finish(PendingAnswer& answer) {
  if (answer.route) send_page_body(*answer.route, answer.response);
  answer.route.reset();
  finish(std::move(answer.request), answer.response);
}

}  // namespace

platform::HttpRequest read_scheme_request(WebKitURISchemeRequest* request) {
  platform::HttpRequest result;
  // With no method the default from HttpRequest stays; headers are appended in the order libsoup
  // walks them.
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) {
    result.method = method;
  }
  result.uri = to_string(webkit_uri_scheme_request_get_uri(request));
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<platform::HttpRequest*>(data)->headers.emplace_back(name, value);
        },
        &result);
  }
  // The body stream is adopted, so its reference is dropped after the read; a null stream leaves
  // result.body empty.
  if (auto body =
          GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request))) {
    result.body = read_all(body.get());
  }
  return result;
}

// Takes its own reference, which respond hands to the PendingAnswer so that it is released on the
// main thread.
UriSchemeResponder::UriSchemeResponder(WebKitURISchemeRequest* request,
                                       std::optional<PageBodyRoute> route)
    : m_request(static_cast<WebKitURISchemeRequest*>(g_object_ref(request))),
      m_route(std::move(route)) {}

UriSchemeResponder::~UriSchemeResponder() {
  // A responder dropped without an answer still finishes the request, with an empty 500, so WebKit
  // is not left waiting on it.
  if (m_request.load()) respond(platform::HttpResponse{.status = 500, .headers = {}, .body = {}});
}

void UriSchemeResponder::respond(platform::HttpResponse response) {
  // exchange lets several threads call respond: only the first gets the pointer, and every later
  // call returns here.
  WebKitURISchemeRequest* raw = m_request.exchange(nullptr);
  if (!raw) return;  // answered already
  // Both the answer and the release of the request happen on the main thread.
  delete_on_main_thread(
      new PendingAnswer{GObjectPtr<WebKitURISchemeRequest>::adopt(raw), std::move(response),
                        std::move(m_route)},
      [](void* data) {
        // The unique_ptr frees the PendingAnswer, and with it the request reference, once finish
        // returns.
        const std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
        finish(*answer);
      });
}

}  // namespace arvel::runtime::gtk
