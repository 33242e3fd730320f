/*
 * Carries channel messages from native code to a page. A Channel numbers each send and turns it
 * into a script that is pushed to its web view. Small bodies go inline in that script. Larger ones
 * are parked in the app's ChannelDataIpcQueue under a random id, and the page fetches them back
 * through the channel fetch command. An application interceptor may take a message before any
 * script is made, and the end script is pushed when the shared state is destroyed.
 */
#include "core/ipc/channel.h"

#include <fmt/format.h>

#include "core/ipc/request_parser.h"
#include "core/manager/app_manager.h"
#include "utils/entropy.h"
#include "utils/fatal.h"

namespace arvel {
namespace {

constexpr std::string_view k_channel_prefix = "__CHANNEL__:";

}  // namespace

std::expected<JavaScriptChannelId, std::string> JavaScriptChannelId::parse(std::string_view text) {
  // For "__CHANNEL__:7", the text after the prefix ("7") is what gets parsed as the id.
  if (text.size() < k_channel_prefix.size() || !text.starts_with(k_channel_prefix)) {
    return std::unexpected("invalid channel string");
  }
  auto id = parse_callback_id(text.substr(k_channel_prefix.size()));
  if (!id) return std::unexpected("invalid channel ID");
  return JavaScriptChannelId{*id};
}

std::string invalid_channel_message(std::string_view text) {
  return fmt::format("invalid channel value `{}`, expected a string in the `__CHANNEL__:ID` format",
                     text);
}

// --- ChannelDataIpcQueue ---

std::uint32_t ChannelDataIpcQueue::park(std::string owner, InvokeResponseBody body) {
  std::lock_guard lock(m_mutex);
  // A random id not in use; the queue is far from full, so the first draw nearly always fits.
  std::uint32_t data_id = 0;
  // Draws again while the id is taken, so two parked bodies never share an id. A failed random
  // source is treated as fatal.
  do {
    auto drawn = entropy::next_u32();
    if (!drawn) fatal("failed to get random bytes");
    data_id = *drawn;
  } while (m_data.contains(data_id));
  m_data.emplace(data_id, Parked{std::move(owner), std::move(body)});
  return data_id;
}

std::optional<InvokeResponseBody> ChannelDataIpcQueue::take(std::uint32_t data_id,
                                                            std::string_view requester) {
  std::lock_guard lock(m_mutex);
  auto it = m_data.find(data_id);
  // The owner check is exact string equality with the label given to park.
  if (it == m_data.end() || it->second.owner != requester) return std::nullopt;
  // The body is moved out before erase, because erasing destroys the stored entry.
  InvokeResponseBody body = std::move(it->second.body);
  m_data.erase(it);
  return body;
}

std::size_t ChannelDataIpcQueue::size() const {
  std::lock_guard lock(m_mutex);
  return m_data.size();
}

// --- scripts ---

std::optional<std::string> inline_channel_script(std::uint32_t id, std::uint32_t index,
                                                 const InvokeResponseBody& body) {
  if (const auto* json = std::get_if<InvokeResponseBody::Json>(&body.value)) {
    // JSON text of 8192 bytes or more is parked. For example, 8191 bytes still goes inline.
    if (json->text.size() >= k_inline_channel_json_limit) return std::nullopt;
    return fmt::format("window.__ARVEL_INTERNALS__.runCallback({}, {{ message: {}, index: {} }})",
                       id, json->text, index);
  }
  const auto& raw = std::get<InvokeResponseBody::Raw>(body.value);
  // Each raw byte is written as a decimal number, joined by commas, so {1,2} becomes new
  // Uint8Array([1,2]).
  if (raw.size() >= k_inline_channel_raw_limit) return std::nullopt;
  return fmt::format(
      "window.__ARVEL_INTERNALS__.runCallback({}, {{ message: new Uint8Array([{}]).buffer, index: "
      "{} }})",
      id, fmt::join(raw, ","), index);
}

std::string fetch_channel_script(std::uint32_t id, std::uint32_t index, std::uint32_t data_id) {
  // The page sends data_id in a header to the fetch command, then runs the channel callback with
  // the response and the same index.
  return fmt::format(
      "window.__ARVEL_INTERNALS__.invoke('plugin:__ARVEL_CHANNEL__|fetch', null, {{ headers: {{ "
      "'Arvel-Channel-Id': '{}' }} }}).then((response) => "
      "window.__ARVEL_INTERNALS__.runCallback({}, {{ message: response, index: {} }})).catch("
      "console.error)",
      data_id, id, index);
}

std::string end_channel_script(std::uint32_t id, std::uint32_t count) {
  // The end index is the message count, one past the last message's index.
  return fmt::format("window.__ARVEL_INTERNALS__.runCallback({}, {{ end: true, index: {} }})", id,
                     count);
}

// --- Channel ---

Channel::Inner::~Inner() {
  // Runs when the last Channel copy releases the shared state, and reports how many indices were
  // handed out, including those of failed sends.
  if (on_end) on_end(counter.load());
}

Channel Channel::create(const Webview& webview, std::uint32_t id) {
  auto inner = std::make_shared<Inner>();
  inner->id = id;
  const AppHandle& app = webview.app_handle();
  auto queue = app.state<ChannelDataIpcQueue>();
  ChannelInterceptor interceptor = app.manager().channel_interceptor();
  inner->on_message = [webview, id, queue, interceptor = std::move(interceptor)](
                          std::uint32_t index, InvokeResponseBody body) -> Result<void> {
    // An interceptor that returns true consumes the message: no script is pushed and the send
    // reports success.
    if (interceptor && interceptor(webview, id, index, body)) return {};
    std::string script;
    // JSON text a caller made may not parse: its script then goes alone, as its own evaluation.
    ScriptJoin join = ScriptJoin::Join;
    if (auto inline_script = inline_channel_script(id, index, body)) {
      const auto* text = std::get_if<InvokeResponseBody::Json>(&body.value);
      // Only inline JSON that fails to parse is pushed alone. Raw and parked messages keep the
      // joined default.
      if (text && !json::Value::accept(text->text)) join = ScriptJoin::Alone;
      script = std::move(*inline_script);
    } else {
      // The body is parked under this web view's label, so only this page can take it.
      const std::uint32_t data_id = queue->park(webview.label(), std::move(body));
      script = fetch_channel_script(id, index, data_id);
    }
    if (auto done = webview.scripts().push(std::move(script), join); !done) {
      return std::unexpected(Error(done.error()));
    }
    return {};
  };
  inner->on_end = [webview, id](std::uint32_t count) {
    // The page may be gone already; nothing is left to tell then.
    (void)webview.scripts().push(end_channel_script(id, count));
  };
  return Channel(std::move(inner));
}

Result<void> Channel::send(InvokeResponseBody body) const {
  // fetch_add gives each send a distinct index starting at 0, even across threads.
  const std::uint32_t index = m_inner->counter.fetch_add(1);
  return m_inner->on_message(index, std::move(body));
}

Result<void> Channel::send_json(const json::Value& value) const {
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& e) {
    // A dump failure becomes an error instead of an exception.
    return std::unexpected(error::Anyhow{e.what()});
  }
  return send(InvokeResponseBody{InvokeResponseBody::Json{std::move(text)}});
}

Result<void> Channel::send_raw(std::vector<std::uint8_t> bytes) const {
  return send(InvokeResponseBody{std::move(bytes)});
}

}  // namespace arvel
