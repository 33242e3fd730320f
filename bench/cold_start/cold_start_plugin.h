#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel::bench {

// Reports, when the first page load finishes, the time since the process started (the
// CLOCK_MONOTONIC nanoseconds in BENCH_T0_NS, set by the launcher just before exec) and the
// process's resident memory, then asks the application to exit.
[[nodiscard]] std::shared_ptr<Plugin> make_cold_start_plugin();

}  // namespace arvel::bench
