#include "runtime/shells/gtk/call_route.h"

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "utils/ascii.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

// A call's answer on its way to the main thread.
struct PendingAnswer {
  std::weak_ptr<CallRoute> route;
  std::uint64_t id;
  std::optional<PageBodyRoute> body_route;
  platform::HttpResponse response;
};

void finish(PendingAnswer& answer) {
  if (answer.body_route) send_page_body(*answer.body_route, answer.response);
  answer.body_route.reset();
  if (const auto route = answer.route.lock()) route->answer(answer.id, answer.response);
}

// Answers one call from any thread; the answer is sent on the main thread. Dropped unanswered, it
// answers an empty 500, as the custom scheme's responder does.
class CallResponder final : public platform::Responder {
 public:
  CallResponder(std::weak_ptr<CallRoute> route, std::uint64_t id,
                std::optional<PageBodyRoute> body_route)
      : m_route(std::move(route)), m_id(id), m_body_route(std::move(body_route)) {}
  ~CallResponder() override {
    if (!m_answered.load()) respond(platform::HttpResponse{.status = 500, .headers = {}, .body = {}});
  }
  CallResponder(const CallResponder&) = delete;
  CallResponder& operator=(const CallResponder&) = delete;

  void respond(platform::HttpResponse response) override {
    if (m_answered.exchange(true)) return;
    // Answered and released on the main thread.
    delete_on_main_thread(
        new PendingAnswer{std::move(m_route), m_id, std::move(m_body_route), std::move(response)},
        [](void* data) {
          const std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
          finish(*answer);
        });
  }

 private:
  std::weak_ptr<CallRoute> m_route;
  std::uint64_t m_id;
  std::optional<PageBodyRoute> m_body_route;  // used on the main thread only
  std::atomic<bool> m_answered = false;
};

// The "Referer" the default referrer policy gives a cross-origin request from a document of
// `origin`: the origin as a URL (WHATWG URL), which for the special schemes has the path "/".
std::string referrer_of(std::string_view origin) {
  const std::string_view scheme = origin.substr(0, origin.find(':'));
  for (const std::string_view special : {"http", "https", "ws", "wss", "ftp", "file"}) {
    if (scheme == special) return std::string(origin) + "/";
  }
  return std::string(origin);
}

}  // namespace

CallRoute::CallRoute(WebKitWebView* view, Dispatch dispatch)
    : m_view(view), m_dispatch(std::move(dispatch)) {}

std::shared_ptr<CallRoute> CallRoute::open(int fd, WebKitWebView* view, Dispatch dispatch) {
  std::shared_ptr<CallRoute> route(new CallRoute(view, std::move(dispatch)));
  const std::weak_ptr<CallRoute> weak = route;
  route->m_socket = std::make_unique<FrameSocket>(
      fd,
      [weak](std::string frame) {
        if (const auto self = weak.lock()) self->handle(std::move(frame));
      },
      [] {});
  return route;
}

void CallRoute::handle(std::string frame) {
  FrameReader reader(frame);
  const std::uint64_t id = reader.u64();
  platform::HttpRequest request;
  request.method = "POST";
  request.uri = reader.bytes();
  const std::string_view origin = reader.bytes();
  std::vector<std::pair<std::string_view, std::string_view>> own;
  const std::uint32_t count = reader.u32();
  for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
    const std::string_view name = reader.bytes();
    own.emplace_back(name, reader.bytes());
  }
  // The engine lists the headers it knows before the others, the page's own first: of the
  // bridge's headers that is the content type, then come those the engine adds, then the rest.
  const auto known = [](std::string_view name) {
    return equal_ignoring_ascii_case(name, "Content-Type");
  };
  for (const auto& [name, value] : own) {
    if (known(name)) request.headers.emplace_back(name, value);
  }
  request.headers.emplace_back("Origin", origin);
  request.headers.emplace_back("Referer", referrer_of(origin));
  request.headers.emplace_back("Accept", "*/*");
  const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(m_view));
  request.headers.emplace_back("User-Agent", agent ? agent : "");
  for (const auto& [name, value] : own) {
    if (!known(name)) request.headers.emplace_back(name, value);
  }
  const std::string_view body = reader.bytes();
  request.body.assign(body.begin(), body.end());
  if (!reader.ok_at_end()) {
    // A broken frame has no call to answer: the page's extension is the only writer.
    log::warn(k_log_target, "a malformed command request from a page's extension was dropped");
    return;
  }
  // A page served with a referrer policy of its own would send another "Referer": its
  // requests go by fetch.
  if (WebKitWebResource* page = webkit_web_view_get_main_resource(m_view)) {
    WebKitURIResponse* response = webkit_web_resource_get_response(page);
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    if (headers && soup_message_headers_get_one(headers, "Referrer-Policy")) {
      answer(id, platform::HttpResponse{.status = k_call_declined, .headers = {}, .body = {}});
      return;
    }
  }
  auto responder = std::make_unique<CallResponder>(weak_from_this(), id,
                                                   page_body_route(request, m_view));
  const auto keep = shared_from_this();  // the handler may end the web view, and this with it
  m_dispatch(std::move(request), std::move(responder));
}

void CallRoute::answer(std::uint64_t id, const platform::HttpResponse& response) {
  assert_main_thread("CallRoute::answer");
  if (!m_socket || !m_socket->is_open()) return;
  FrameWriter writer;
  std::size_t size = 32 + response.body.size();
  for (const auto& [name, value] : response.headers) size += 8 + name.size() + value.size();
  writer.reserve(size);
  writer.u64(id);
  writer.u16(static_cast<std::uint16_t>(response.status));
  writer.u32(static_cast<std::uint32_t>(response.headers.size()));
  for (const auto& [name, value] : response.headers) {
    writer.bytes(name);
    writer.bytes(value);
  }
  writer.bytes(std::string_view(reinterpret_cast<const char*>(response.body.data()),
                                response.body.size()));
  m_socket->send(writer.take());
}

}  // namespace arvel::runtime::gtk
