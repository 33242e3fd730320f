// Resolves an application's capabilities against the plugins' permission manifests and writes the
// result as a C++ source file, so that the program carries only the resolved table.
//
//   arvel_acl_resolve --output FILE [--manifest FILE]... --capability FILE...
//
// Any unreadable file, unknown permission or manifest ends the run with status 1 and a message
// on standard error, which stops the build.

#include <fmt/format.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/generated_output.h"
#include "tools/acl_resolve/source_writer.h"
#include "utils/acl/access_list_resolver.h"
#include "utils/acl/data_file_reader.h"
#include "utils/acl/target.h"

namespace {

constexpr std::string_view k_program = "arvel_acl_resolve";

struct Options {
  std::string output;
  std::vector<std::string> manifests;
  std::vector<std::string> capabilities;
};

int fail(std::string_view message) {
  fmt::print(stderr, "{}: error: {}\n", k_program, message);
  return 1;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// Fills `options` from the command line; returns what is wrong with it, if anything.
std::optional<std::string> parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) return fmt::format("{} needs a value", flag);
    const std::string value = argv[++i];
    if (flag == "--output") {
      options.output = value;
    } else if (flag == "--manifest") {
      options.manifests.push_back(value);
    } else if (flag == "--capability") {
      options.capabilities.push_back(value);
    } else {
      return fmt::format("unknown option {}", flag);
    }
  }
  if (options.output.empty() || options.capabilities.empty()) {
    return "usage: arvel_acl_resolve --output FILE [--manifest FILE]... --capability FILE...";
  }
  return std::nullopt;
}

int run(const Options& options) {
  using namespace arvel::acl;

  Manifests manifests;
  std::map<std::string, std::string> manifest_files;
  for (const auto& path : options.manifests) {
    const auto text = read_file(path);
    if (!text) return fail(fmt::format("{}: cannot be read", path));
    auto keyed = read_manifest_file(*text);
    if (!keyed) return fail(fmt::format("{}: {}", path, keyed.error().message()));
    if (const auto earlier = manifest_files.find(keyed->key); earlier != manifest_files.end()) {
      return fail(fmt::format("{}: manifest \"{}\" is already defined by {}", path, keyed->key,
                              earlier->second));
    }
    manifest_files.emplace(keyed->key, path);
    manifests.emplace(keyed->key, std::move(keyed->manifest));
  }

  std::vector<Capability> capabilities;
  for (const auto& path : options.capabilities) {
    const auto text = read_file(path);
    if (!text) return fail(fmt::format("{}: cannot be read", path));
    auto capability = read_capability_file(*text);
    if (!capability) return fail(fmt::format("{}: {}", path, capability.error().message()));
    capabilities.push_back(*std::move(capability));
  }

  auto list = resolve_access_list(manifests, std::move(capabilities), k_build_target);
  if (!list) return fail(list.error().message());

  const auto source = arvel::acl_resolve::write_access_list_source(manifests, *list);
  if (auto problem = arvel::tools::write_generated_file(options.output, source)) {
    return fail(*problem);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const auto problem = parse_options(argc, argv, options);
  const int status = problem ? fail(*problem) : run(options);
  // A stale table from an earlier run must not stand in for this one.
  if (status != 0) arvel::tools::remove_stale_output(options.output);
  return status;
}
