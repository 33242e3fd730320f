// Script rendering: the scripts every web view gets at creation, an event delivery to 100
// listeners, and the answer script of the message-channel transport.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "core/ipc/ipc_response.h"
#include "core/scripts/event_scripts.h"
#include "core/scripts/initialization_scripts.h"

namespace {

namespace scripts = arvel::scripts;

// Renders the bundle script from a one-entry pattern and a twenty-character invoke key.
// DoNotOptimize keeps each rendered result, so the call is not discarded.
void BM_BundleScript(benchmark::State& state) {
  scripts::BundleInput input;
  input.pattern = {{"pattern", "brownfield"}};
  input.invoke_key = "a-key-of-twenty-chars";
  for (auto _ : state) benchmark::DoNotOptimize(scripts::bundle_script(input));
}
BENCHMARK(BM_BundleScript);

void BM_InvokeScript(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scripts::invoke_script("a-key-of-twenty-chars"));
}
BENCHMARK(BM_InvokeScript);

void BM_MetadataScript(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scripts::metadata_script("main", "main"));
}
BENCHMARK(BM_MetadataScript);

void BM_EmitScript(benchmark::State& state) {
  // range(0) is the Arg value, either 1 or 100. iota fills the ids 1..N, so Arg(100) gives
  // listeners 1, 2, …, 100.
  std::vector<std::uint32_t> ids(static_cast<std::size_t>(state.range(0)));
  std::iota(ids.begin(), ids.end(), 1u);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scripts::emit_script("bench-event", R"({"round":1})", ids));
  }
}
BENCHMARK(BM_EmitScript)->Arg(1)->Arg(100);

void BM_CallbackScript(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  // The body is a JSON string of `size` 'a' characters inside quotes, so Arg(16) gives an 18-byte
  // body.
  const auto response = arvel::InvokeResponse::ok_json("\"" + std::string(size, 'a') + "\"");
  for (auto _ : state) {
    benchmark::DoNotOptimize(arvel::callback_script(response, {1}, {2}));
  }
  // Only the payload size is counted, not the two quotes. Arg(64 * 1024) therefore reports 65536
  // bytes per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CallbackScript)->Arg(16)->Arg(64 * 1024);

}  // namespace
