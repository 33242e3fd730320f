#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arvel::tools {

// Writes `text` to `path` through a file beside it that is renamed over it, so that a failed run
// never leaves half a file. The reason when it cannot.
[[nodiscard]] std::optional<std::string> write_generated_file(const std::string& path,
                                                              std::string_view text);

// Removes `path` when a run failed, so that a stale output of an earlier run does not stand in
// for this one. An empty path is left alone.
void remove_stale_output(const std::string& path);

}  // namespace arvel::tools
