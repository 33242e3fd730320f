/*
 * Builds an Env from Linux's /proc files: the command-line arguments, split at NUL bytes, and the
 * executable's path, read from the /proc/self/exe link.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/app/state_manager.h"

namespace arvel {

Env Env::from_process() {
  Env env;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    env.args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::error_code ec;
  // On failure the error code is set and the path is left empty; nothing is thrown or reported.
  env.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return env;
}

}  // namespace arvel
