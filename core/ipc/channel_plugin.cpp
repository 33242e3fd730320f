/*
 * Registers the plugin whose one command, "fetch", reads the request's channel id header, parses
 * it to a data id and takes the matching body from the channel data queue for the requesting web
 * view. The queue reaches the command as managed state, so the request is rejected when that state
 * was never managed.
 */
#include "core/ipc/channel_plugin.h"

#include "core/ipc/command.h"
#include "core/ipc/request_parser.h"

namespace arvel {
namespace {

std::expected<InvokeResponseBody, std::string> fetch(const InvokeMessage& request,
                                                     const std::shared_ptr<ChannelDataIpcQueue>& cache) {
  const auto header = find_header(request.headers, "Arvel-Channel-Id");
  // A header that is absent or is not visible text fails with the same message as one that does
  // not parse. The page learns no more from either case.
  if (!header || !is_visible_header_text(*header)) return std::unexpected("missing channel id header");
  const auto data_id = parse_callback_id(*header);
  if (!data_id) return std::unexpected("missing channel id header");
  // Another web view's data is answered as unknown: the id tells a page nothing.
  auto body = cache->take(*data_id, request.webview.label());
  if (!body) return std::unexpected("data not found");
  return std::move(*body);
}

class ChannelPlugin final : public Plugin {
 public:
  ChannelPlugin() {
    // Inline: fetch answers on the thread that delivered the request. "cache" only names the queue
    // state in the failure text.
    m_commands.add("fetch", Execution::Inline,
                   params(param::request(), param::state<ChannelDataIpcQueue>("cache")), &fetch);
  }
  [[nodiscard]] std::string name() const override { return "__ARVEL_CHANNEL__"; }
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

std::shared_ptr<Plugin> make_channel_plugin() { return std::make_shared<ChannelPlugin>(); }

}  // namespace arvel
