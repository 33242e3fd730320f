#pragma once

#include <fmt/format.h>

#include <string>

namespace arvel::tools {

// Reads a build-time program's arguments as "--flag value" pairs, in order. `take(flag, value)`
// stores the value of a flag it knows and answers false for one it does not; `fail(message)`
// ends the program, for a flag without a value or an unknown flag.
template <typename Take, typename Fail>
void read_flag_pairs(int argc, char** argv, Take take, Fail fail) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) fail(fmt::format("missing value after {}", flag));
    const std::string value = argv[++i];
    if (!take(flag, value)) fail(fmt::format("unknown option {}", flag));
  }
}

}  // namespace arvel::tools
