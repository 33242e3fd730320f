#include "tests/e2e/bridge_app/bridge_plugin.h"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/app/plugin_builder.h"
#include "utils/fatal.h"

namespace arvel::testing {

StreamMessage stream_message(std::uint32_t index) {
  static constexpr std::array<std::size_t, 5> k_sizes = {3, 700, 9'000, 1'500, 70'000};
  return StreamMessage{index % 3 == 2, k_sizes[index % k_sizes.size()]};
}

namespace {

// The resident memory of this process in KiB (VmRSS), 0 when it cannot be read.
std::uint64_t resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6));
  }
  return 0;
}

// Counters the commands share; they outlive the plugin in the threads that answer late.
struct Counters {
  std::atomic<std::uint32_t> in_flight{0};
  std::atomic<std::uint32_t> ticks{0};
};

}  // namespace

// Built with the plugin builder, as an application's plugin would be.
std::shared_ptr<Plugin> make_bridge_plugin() {
  auto counters = std::make_shared<Counters>();
  PluginBuilder builder("bridge");
  builder
      .setup([](const AppHandle& app, const nlohmann::json&) -> Result<void> {
        app.manage_shared(std::make_shared<HandlerLog>());
        return {};
      })
      // Answers after `ms` milliseconds from a thread of its own, so that many can wait at
      // once without holding the task runtime.
      .command("sleep", Execution::Inline,
               params(param::resolver(), param::value<std::uint32_t>("ms")),
               [counters](InvokeResolver resolver, std::uint32_t ms) {
                 counters->in_flight.fetch_add(1);
                 std::thread([counters, resolver = std::move(resolver), ms] {
                   std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                   // Counted off before answering: a page that asks `in_flight` right after
                   // its answer must not see this sleep still running.
                   counters->in_flight.fetch_sub(1);
                   resolver.resolve(json::Value(ms));
                 }).detach();
                 return Deferred{};
               })
      // How many sleeps have not answered yet.
      .command("in_flight", Execution::Inline, params(),
               [counters] { return counters->in_flight.load(); })
      // Counts its calls: a side effect that shows whether a request ran.
      .command("tick", Execution::Inline, params(),
               [counters] { return counters->ticks.fetch_add(1) + 1; })
      .command("resident_kib", Execution::Inline, params(), [] { return resident_kib(); })
      .command("echo", Execution::Inline, params(param::value<json::Value>("value")),
               [](json::Value value) { return value; })
      // Throws on its way in, from inside the plugin's command handling: the framework answers
      // the page with the exception's text and goes on.
      .command("throw", Execution::Inline, params(),
               []() -> json::Value { throw std::runtime_error("the bridge plugin threw"); })
      // The request's headers as the command sees them, [[name, value], ...] in their order.
      .command("headers", Execution::Inline, params(param::request()),
               [](const InvokeMessage& request) {
                 json::Value pairs = json::Value::array();
                 for (const auto& [name, value] : request.headers) {
                   pairs.push_back(json::Value::array({name, value}));
                 }
                 return pairs;
               })
      .command("echo_raw", Execution::Task, params(param::request()),
               [](const InvokeMessage& request) -> std::expected<RawResponse, std::string> {
                 const auto* raw = request.payload.as_raw();
                 if (!raw) return std::unexpected("echo_raw wants bytes");
                 return RawResponse{*raw};
               })
      .command("stream", Execution::Task,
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
                     sent = channel.send_json(
                         json::Value{{"i", i}, {"pad", std::string(message.size, 'p')}});
                   }
                   if (!sent) return std::unexpected(sent.error());
                 }
                 return count;
               })
      // Sends `count` channel messages from a task with an event after each one, so that the
      // page can tell whether everything arrived in the order it was sent.
      .command("interleave", Execution::Task,
               params(param::webview(), param::channel("onMessage"),
                      param::value<std::uint32_t>("count")),
               [](const Webview& webview, const Channel& channel,
                  std::uint32_t count) -> Result<std::uint32_t> {
                 for (std::uint32_t i = 0; i < count; ++i) {
                   if (auto sent = channel.send_json(json::Value(i)); !sent) {
                     return std::unexpected(sent.error());
                   }
                   if (auto emitted = webview.emit("interleaved", json::Value(i)); !emitted) {
                     return std::unexpected(emitted.error());
                   }
                 }
                 return count;
               })
      .command("handler_log", Execution::Inline, params(param::state<HandlerLog>("log")),
               [](const std::shared_ptr<HandlerLog>& log) { return log->entries(); });
  auto plugin = builder.build();
  if (!plugin) fatal(plugin.error().message());
  return *plugin;
}

}  // namespace arvel::testing
