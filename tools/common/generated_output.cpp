/*
 * Writes generated files through a sibling `.partial` file that is renamed into place, and deletes
 * the outputs of failed runs while ignoring any error from the removal.
 */
#include "tools/common/generated_output.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

namespace arvel::tools {

std::optional<std::string> write_generated_file(const std::string& path, std::string_view text) {
  const auto partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Closing before the check makes a failure in the final flush count as well.
    if (!out) return fmt::format("{}: cannot be written", partial);
  }
  std::error_code error;
  // The rename replaces an existing output in one step.
  std::filesystem::rename(partial, path, error);
  if (error) return fmt::format("{}: cannot be written: {}", path, error.message());
  return std::nullopt;
}

void remove_stale_output(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace arvel::tools
