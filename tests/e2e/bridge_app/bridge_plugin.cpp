#include "tests/e2e/bridge_app/bridge_plugin.h"

#include <array>

#include "core/ipc/command.h"

namespace arvel::testing {

StreamMessage stream_message(std::uint32_t index) {
  static constexpr std::array<std::size_t, 5> k_sizes = {3, 700, 9'000, 1'500, 70'000};
  return StreamMessage{index % 3 == 2, k_sizes[index % k_sizes.size()]};
}

namespace {

class BridgePlugin final : public Plugin {
 public:
  BridgePlugin() {
    m_commands
        .add("echo", Execution::Inline, params(param::value<json::Value>("value")),
             [](json::Value value) { return value; })
        .add("echo_raw", Execution::Task, params(param::request()),
             [](const InvokeMessage& request) -> std::expected<RawResponse, std::string> {
               const auto* raw = request.payload.as_raw();
               if (!raw) return std::unexpected("echo_raw wants bytes");
               return RawResponse{*raw};
             })
        .add("stream", Execution::Task,
             params(param::channel("onMessage"), param::value<std::uint32_t>("count")),
             [](const Channel& channel, std::uint32_t count) -> Result<std::uint32_t> {
               for (std::uint32_t i = 0; i < count; ++i) {
                 const StreamMessage message = stream_message(i);
                 Result<void> sent;
                 if (message.raw) {
                   std::vector<std::uint8_t> bytes(message.size);
                   for (std::size_t b = 0; b < bytes.size(); ++b) {
                     bytes[b] = static_cast<std::uint8_t>(i + b);
                   }
                   sent = channel.send_raw(std::move(bytes));
                 } else {
                   sent = channel.send_json(json::Value{{"i", i}, {"pad", std::string(message.size, 'p')}});
                 }
                 if (!sent) return std::unexpected(sent.error());
               }
               return count;
             });
  }

  [[nodiscard]] std::string name() const override { return "bridge"; }
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }

 private:
  CommandSet m_commands;
};

}  // namespace

std::shared_ptr<Plugin> make_bridge_plugin() { return std::make_shared<BridgePlugin>(); }

}  // namespace arvel::testing
