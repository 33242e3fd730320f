// The "ipc" scheme request parser: a JSON command request as the page's transport sends it, and
// raw bytes of growing size.
#include <benchmark/benchmark.h>

#include <string>

#include "core/ipc/request_parser.h"

namespace {

using arvel::runtime::platform::HttpRequest;

// Builds a POST carrying the four bridge headers plus three ordinary browser headers, so parsing
// also has to look past headers it does not use.
HttpRequest command_request(std::string content_type, std::vector<std::uint8_t> body) {
  HttpRequest request;
  request.method = "POST";
  // The percent-encoded path decodes to plugin:bench|json, the command-name form.
  request.uri = "ipc://localhost/plugin%3Abench%7Cjson";
  request.headers = {{"Content-Type", std::move(content_type)},
                     {"Arvel-Callback", "3735928559"},
                     {"Arvel-Error", "3735928560"},
                     {"Arvel-Invoke-Key", "a-key-of-twenty-chars"},
                     {"Origin", "arvel://localhost"},
                     {"Accept", "*/*"},
                     {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"}};
  request.body = std::move(body);
  return request;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Measures the parse of a JSON body with a nested payload.
void BM_ParseJsonRequest(benchmark::State& state) {
  const HttpRequest request = command_request(
      "application/json",
      bytes_of(R"({"event":"bench-event","payload":{"round":1,"names":["a","b","c"]}})"));
  for (auto _ : state) {
    auto parsed = arvel::parse_ipc_request(request);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseJsonRequest);

// Uses the smallest JSON object, so the cost is mostly the headers and URI.
void BM_ParseEmptyJsonRequest(benchmark::State& state) {
  const HttpRequest request = command_request("application/json", bytes_of("{}"));
  for (auto _ : state) {
    auto parsed = arvel::parse_ipc_request(request);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseEmptyJsonRequest);

void BM_ParseRawRequest(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const HttpRequest request =
      command_request("application/octet-stream", std::vector<std::uint8_t>(size, 7));
  for (auto _ : state) {
    auto parsed = arvel::parse_ipc_request(request);
    benchmark::DoNotOptimize(parsed);
  }
  // Records bytes per iteration so throughput is reported for each size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// The two sizes are 1 KiB and 1 MiB.
BENCHMARK(BM_ParseRawRequest)->Arg(1024)->Arg(1 << 20);

void BM_IsValidMimeType(benchmark::State& state) {
  for (auto _ : state) {
    // Uses a type with a parameter whose value is quoted.
    benchmark::DoNotOptimize(arvel::is_valid_mime_type("application/json; charset=\"utf-8\""));
  }
}
BENCHMARK(BM_IsValidMimeType);

}  // namespace
