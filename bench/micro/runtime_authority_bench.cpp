// `resolve_access` on the benchmark application's compiled-in access list: a granted plugin
// command, a granted core command, a command from a window with no grant, and an unknown one.
#include <benchmark/benchmark.h>

#include "core/ipc/runtime_authority.h"
#include "utils/acl/generated_access_list.h"

namespace {

// A function-local static is constructed once, on the first call, so building the authority falls
// outside the timed loops.
const arvel::RuntimeAuthority& authority() {
  static const arvel::RuntimeAuthority instance(arvel::acl::generated_manifests(),
                                                arvel::acl::generated_resolved_access_list());
  return instance;
}

void BM_ResolveAccess(benchmark::State& state, std::string_view command, std::string_view window) {
  const auto& resolver = authority();
  const auto origin = arvel::RequestOrigin::local();
  for (auto _ : state) {
    // Passes window for both label arguments.
    auto answer = resolver.resolve_access(command, window, window, origin);
    benchmark::DoNotOptimize(answer);
  }
}
// Cases: a granted plugin command, a granted core command, an ungranted window, an unknown
// command.
BENCHMARK_CAPTURE(BM_ResolveAccess, plugin_granted, "plugin:bench|noop", "main");
BENCHMARK_CAPTURE(BM_ResolveAccess, core_granted, "plugin:event|emit", "main");
BENCHMARK_CAPTURE(BM_ResolveAccess, window_without_grant, "plugin:bench|noop", "other");
BENCHMARK_CAPTURE(BM_ResolveAccess, unknown_command, "plugin:bench|missing", "main");

void BM_CheckCommandAccess(benchmark::State& state) {
  const auto& resolver = authority();
  // Resolved once outside the loop, so only the access check itself is timed.
  const auto answer =
      resolver.resolve_access("plugin:bench|noop", "main", "main", arvel::RequestOrigin::local());
  for (auto _ : state) {
    // Times the check against the answer for a command already resolved for the main window.
    auto decision = arvel::check_command_access("plugin:bench|noop", answer, true);
    benchmark::DoNotOptimize(decision);
  }
}
BENCHMARK(BM_CheckCommandAccess);

}  // namespace
