/*
 * Supplies the benchmark page's commands through a plugin whose CommandSet receives every invoke
 * from extend_api. Most commands answer inline with a value built from their arguments. "stream"
 * runs as a task that pushes messages down a channel. "mark" and "wait" share one Counters object,
 * whose mutex lets marks release waits that arrived earlier. "report" writes the page's text to
 * stdout and then asks the application to exit.
 */
#include "bench/app/bench_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ipc/command.h"

namespace arvel::bench {
namespace {

// Counters the pages raise (`mark`) and wait for (`wait`): a wait is answered once its counter
// reaches the count asked for.
class Counters {
 public:
  // Increments the counter and collects every waiter whose target is at or below the new value.
  // For example, wait("a", 2) is parked at 0; the first mark("a") leaves it parked, and the second
  // releases it.
  void mark(const std::string& name) {
    std::vector<InvokeResolver> ready;
    {
      std::lock_guard lock(m_mutex);
      const std::uint32_t value = ++m_values[name];
      auto& waiting = m_waiting[name];
      std::vector<std::pair<std::uint32_t, InvokeResolver>> still;
      for (auto& [count, resolver] : waiting) {
        if (count <= value) {
          ready.push_back(std::move(resolver));
        } else {
          still.emplace_back(count, std::move(resolver));
        }
      }
      // Only the waiters that are not yet satisfied stay queued under this name.
      waiting = std::move(still);
    }
    // Resolvers are answered after the lock is released, so the mutex is not held while replies
    // are sent.
    for (const auto& resolver : ready) resolver.resolve(json::Value(nullptr));
  }

  void wait(const std::string& name, std::uint32_t count, InvokeResolver resolver) {
    {
      std::lock_guard lock(m_mutex);
      // This lookup creates a zero counter for an unseen name. A count of 0 is therefore always
      // answered at once.
      if (m_values[name] < count) {
        m_waiting[name].emplace_back(count, std::move(resolver));
        return;
      }
    }
    resolver.resolve(json::Value(nullptr));
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::uint32_t> m_values;
  std::map<std::string, std::vector<std::pair<std::uint32_t, InvokeResolver>>> m_waiting;
};

// The fallback is used only when the variable is unset; a value set but empty is returned as it
// is.
std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

class BenchPlugin final : public Plugin {
 public:
  BenchPlugin() {
    m_commands
        .add("config", Execution::Inline, params(),
             [] { return json::Value{{"case", env_or("BENCH_CASE", "roundtrip")}}; })
        .add("noop", Execution::Inline, params(), [] {})
        .add("raw", Execution::Inline, params(param::value<std::uint32_t>("size")),
             [](std::uint32_t size) {
               return RawResponse{std::vector<std::uint8_t>(size, 'a')};
             })
        // A JSON string whose text is `size` bytes long, quotes included.
        .add("json", Execution::Inline, params(param::value<std::uint32_t>("size")),
             [](std::uint32_t size) {
               // Size 5 gives three 'a's, which is "aaa" with quotes. Sizes 0 and 1 give an empty
               // string, whose text is two bytes, longer than asked.
               return json::Value(std::string(size < 2 ? 0 : size - 2, 'a'));
             })
        // `count` messages on the channel: small JSON objects when `size` is 0, else raw bytes.
        .add("stream", Execution::Task,
             params(param::channel("onMessage"), param::value<std::uint32_t>("count"),
                    param::value<std::uint32_t>("size")),
             [](const Channel& channel, std::uint32_t count, std::uint32_t size) -> Result<void> {
               for (std::uint32_t i = 0; i < count; ++i) {
                 auto sent = size == 0 ? channel.send_json(json::Value{{"i", i}})
                                       : channel.send_raw(std::vector<std::uint8_t>(size, 'a'));
                 // The first failed send ends the stream with its error, and messages already sent
                 // stay delivered.
                 if (!sent) return sent;
               }
               return {};
             })
        .add("mark", Execution::Inline, params(param::value<std::string>("name")),
             [this](const std::string& name) { m_counters.mark(name); })
        .add("wait", Execution::Inline,
             params(param::value<std::string>("name"), param::value<std::uint32_t>("count"),
                    param::resolver()),
             [this](const std::string& name, std::uint32_t count, InvokeResolver resolver) {
               m_counters.wait(name, count, std::move(resolver));
               // The reply comes later, when Counters resolves the resolver it now holds.
               return Deferred{};
             })
        .add("report", Execution::Inline,
             params(param::app(), param::value<std::string>("text")),
             [](const AppHandle& app, const std::string& text) {
               std::fputs(text.c_str(), stdout);
               // Flushed before the exit request so the figures reach stdout.
               std::fflush(stdout);
               (void)app.request_exit(0);
             });
  }

  [[nodiscard]] std::string name() const override { return "bench"; }
  // Returns whether the command set recognised and took the invoke.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }

 private:
  CommandSet m_commands;
  Counters m_counters;
};

}  // namespace

std::shared_ptr<Plugin> make_bench_plugin() { return std::make_shared<BenchPlugin>(); }

}  // namespace arvel::bench
