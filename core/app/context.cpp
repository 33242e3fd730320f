#include "core/app/context.h"

#include <unistd.h>

#include <cstdio>

#include "utils/fatal.h"
#include "utils/thread_name.h"

namespace arvel {

Context generate_context_on_thread(const ContextGenerator& generator) {
  std::optional<Context> context;
  bool failed = false;
  auto spawned = run_on_named_thread(k_context_thread_name, k_context_thread_stack_size, [&] {
    // A fatal stop inside the generator unwinds to here, so that this thread's owner reports it.
    FatalUnwindScope unwind;
    try {
      context.emplace(generator());
    } catch (...) {
      failed = true;
    }
  });
  if (!spawned) fatal("unable to create thread with 8MiB stack: " + spawned.error().message);
  if (failed || !context) {
    static constexpr std::string_view k_line =
        "the generated Arvel `Context` panicked during creation\n";
    std::fwrite(k_line.data(), 1, k_line.size(), stderr);
    std::fflush(stderr);
    _exit(k_fatal_exit_status);
  }
  return std::move(*context);
}

}  // namespace arvel
