// Argument decoding: command arguments through utils/json (what the command decoders of
// core/ipc/command.h call for each `param::value`), and a window configuration record as
// `create_webview_window` receives it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "utils/config/window_config.h"
#include "utils/json/decode.h"

namespace {

using arvel::json::Value;

void BM_DecodeU32(benchmark::State& state) {
  const Value value = 65536;
  for (auto _ : state) benchmark::DoNotOptimize(arvel::json::decode<std::uint32_t>(value));
}
BENCHMARK(BM_DecodeU32);

void BM_DecodeString(benchmark::State& state) {
  const Value value = std::string(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(arvel::json::decode<std::string>(value));
}
BENCHMARK(BM_DecodeString)->Arg(16)->Arg(64 * 1024);

void BM_DecodeOptionalVector(benchmark::State& state) {
  const Value value = Value::parse("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]");
  for (auto _ : state) {
    benchmark::DoNotOptimize(arvel::json::decode<std::optional<std::vector<double>>>(value));
  }
}
BENCHMARK(BM_DecodeOptionalVector);

void BM_DecodeWrongType(benchmark::State& state) {
  // A failure builds its text: the cost a page pays for a wrong argument.
  const Value value = "not a number";
  for (auto _ : state) benchmark::DoNotOptimize(arvel::json::decode<std::uint32_t>(value));
}
BENCHMARK(BM_DecodeWrongType);

void BM_DecodeWindowConfig(benchmark::State& state) {
  const Value value = Value::parse(R"({"label":"v1","url":"index.html","title":"Listener",
    "width":400,"height":300,"resizable":true,"center":false,"visible":true})");
  for (auto _ : state) {
    benchmark::DoNotOptimize(arvel::json::decode<arvel::config::WindowConfig>(value));
  }
}
BENCHMARK(BM_DecodeWindowConfig);

void BM_ParseJsonPayload(benchmark::State& state) {
  // The body text of a request becomes the payload value before any argument is decoded.
  const std::string text = R"({"event":"bench-event","payload":{"round":1,"names":["a","b","c"]}})";
  for (auto _ : state) benchmark::DoNotOptimize(Value::parse(text));
}
BENCHMARK(BM_ParseJsonPayload);

}  // namespace
