#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/error.h"
#include "core/ipc/ipc_response.h"
#include "core/webview/webview.h"

namespace arvel {

// A channel id as the page writes it: "__CHANNEL__:" followed by an unsigned 32-bit decimal
// number (one optional "+", digits only).
struct JavaScriptChannelId {
  std::uint32_t id = 0;

  // "invalid channel string" for a text that is not in the channel form, "invalid channel ID"
  // for one whose number does not read.
  [[nodiscard]] static std::expected<JavaScriptChannelId, std::string> parse(std::string_view text);
};

// The answer a page gets for a channel argument that does not parse.
[[nodiscard]] std::string invalid_channel_message(std::string_view text);

// Channel bodies too large for one script, parked until the page fetches them. Managed state of
// every application. Each body is kept for the web view it was sent to, under a random id, and
// is fetched once, by that web view only: a page elsewhere that counts or guesses ids finds
// nothing.
class ChannelDataIpcQueue {
 public:
  // Parks `body` for the web view labelled `owner`; the id to fetch it with.
  [[nodiscard]] std::uint32_t park(std::string owner, InvokeResponseBody body);
  // Removes and returns the body if web view `requester` owns it; nothing otherwise (unknown,
  // already fetched, or another web view's, which stays for its owner).
  [[nodiscard]] std::optional<InvokeResponseBody> take(std::uint32_t data_id,
                                                       std::string_view requester);
  [[nodiscard]] std::size_t size() const;

 private:
  struct Parked {
    std::string owner;
    InvokeResponseBody body;
  };
  mutable std::mutex m_mutex;
  std::map<std::uint32_t, Parked> m_data;
};

// Bodies below these sizes go into the page by one script evaluation; larger ones are parked and
// pulled by the page over the ipc scheme, where raw bytes travel without text encoding.
inline constexpr std::size_t k_inline_channel_json_limit = 8'192;
inline constexpr std::size_t k_inline_channel_raw_limit = 1'024;

// Called for every message before it is delivered; true when it took the message. An application
// may register one when it is built.
using ChannelInterceptor = std::function<bool(const Webview& webview, std::uint32_t channel_id,
                                              std::uint32_t index, const InvokeResponseBody& body)>;

// A stream of messages from a command to the page, usable from any thread. Copies share the
// channel; when the last copy goes away the page receives the end message with the number of
// messages sent.
class Channel {
 public:
  // The channel `id` of the page behind `webview`.
  [[nodiscard]] static Channel create(const Webview& webview, std::uint32_t id);

  [[nodiscard]] std::uint32_t id() const { return m_inner->id; }
  // Sends one message: JSON text or raw bytes. The error of the script evaluation, if any.
  Result<void> send(InvokeResponseBody body) const;
  Result<void> send_json(const json::Value& value) const;
  Result<void> send_raw(std::vector<std::uint8_t> bytes) const;

 private:
  struct Inner {
    std::uint32_t id = 0;
    std::atomic<std::uint32_t> counter{0};
    std::function<Result<void>(std::uint32_t index, InvokeResponseBody)> on_message;
    std::function<void(std::uint32_t count)> on_end;
    ~Inner();
  };
  explicit Channel(std::shared_ptr<Inner> inner) : m_inner(std::move(inner)) {}
  std::shared_ptr<Inner> m_inner;
};

// The script that delivers message `index` of channel `id` with `body` in the page, for a body
// small enough to go inline; nothing when it must be parked.
[[nodiscard]] std::optional<std::string> inline_channel_script(std::uint32_t id,
                                                               std::uint32_t index,
                                                               const InvokeResponseBody& body);
// The script that has the page fetch parked body `data_id` and deliver it as message `index`.
[[nodiscard]] std::string fetch_channel_script(std::uint32_t id, std::uint32_t index,
                                               std::uint32_t data_id);
// The script that tells the page channel `id` ended after `count` messages.
[[nodiscard]] std::string end_channel_script(std::uint32_t id, std::uint32_t count);

}  // namespace arvel
