/*
 * Measures cold start. When a page load first reaches Finished, it prints the milliseconds since
 * the launcher's clock reading and the resident memory, in MiB, as RESULT lines, then requests
 * exit. The atomic flag lets only one load report, even if several finish. Either figure is -1
 * when its source is missing.
 */
#include "bench/cold_start/cold_start_plugin.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/app/app_handle.h"
#include "core/webview/webview.h"

namespace arvel::bench {
namespace {

// Milliseconds since the launcher's clock reading; -1 without one.
double ms_since_launch() {
  const char* t0 = std::getenv("BENCH_T0_NS");
  if (!t0) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // For example, 2 s plus 500 ns gives 2000000500 ns.
  const long long now_ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
  return static_cast<double>(now_ns - std::atoll(t0)) / 1e6;
}

// VmRSS of this process in MiB.
double resident_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // atof skips the padding and stops at " kB", so "VmRSS:   20480 kB" gives 20480 / 1024 = 20.0.
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

class ColdStartPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string name() const override { return "bench-cold-start"; }

  void on_page_load(const Webview& webview, const PageLoadPayload& payload) override {
    if (payload.event != runtime::platform::PageLoadEvent::Finished) return;
    // exchange returns the previous value, so only the first finished load gets past this check.
    if (m_reported.exchange(true)) return;
    const double ms = ms_since_launch();
    const double rss = resident_mib();
    std::printf("RESULT cold_start_ms %.1f\nRESULT cold_rss_mib %.1f\n", ms, rss);
    std::fflush(stdout);
    (void)webview.app_handle().request_exit(0);
  }

 private:
  std::atomic<bool> m_reported = false;
};

}  // namespace

std::shared_ptr<Plugin> make_cold_start_plugin() { return std::make_shared<ColdStartPlugin>(); }

}  // namespace arvel::bench
