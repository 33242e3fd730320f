#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel::bench {

// The benchmark page's commands: the trivial command, answers of a given size (raw and JSON),
// a channel stream, named counters to wait on, and the report that prints the figures and ends
// the program.
[[nodiscard]] std::shared_ptr<Plugin> make_bench_plugin();

}  // namespace arvel::bench
