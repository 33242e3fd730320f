#pragma once

// Runs an outside program from a test and collects what it printed.
#include <string>
#include <vector>

namespace arvel::testing {

struct CommandResult {
  int status = -1;     // the exit status; -1 when the program did not end normally
  std::string output;  // standard output and standard error, interleaved
};

// Runs `argv` (no shell between: each element is one argument) and waits for it.
[[nodiscard]] CommandResult run_command(const std::vector<std::string>& argv);

// `result`'s text for a failure message: the command's exit status and its output.
[[nodiscard]] std::string describe(const CommandResult& result);

}  // namespace arvel::testing
