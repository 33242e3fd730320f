// arvel_bindings_gen: writes the page bindings of an application's plugins from the command
// declarations its describing program wrote. Run by arvel_add_application
// (cmake/ArvelApplication.cmake).
//
//   arvel_bindings_gen --manifest FILE --output-dir DIR --core-module SPECIFIER --plugin NAME...
//
// For each plugin named, DIR/<name>.js and DIR/<name>.d.ts. A plugin named that the manifest
// does not hold stops the run with the names it does hold.

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/bindings_gen/bindings_source.h"
#include "tools/common/flag_pairs.h"
#include "tools/common/generated_output.h"

namespace {

// Prints the message after the tool's name and exits with status 1. It never returns, so callers
// need no path after it.
[[noreturn]] void fail(const std::string& message) {
  std::cerr << "arvel_bindings_gen: " << message << "\n";
  std::exit(1);
}

struct Options {
  std::string manifest;
  std::string output_dir;
  std::string core_module;
  std::vector<std::string> plugins;
};

Options parse_options(int argc, char** argv) {
  Options options;
  // The lambda is called for each flag and value it receives. Returning false hands an
  // unrecognised flag back to `read_flag_pairs`, which is also given `fail`.
  arvel::tools::read_flag_pairs(
      argc, argv,
      [&](const std::string& flag, const std::string& value) {
        if (flag == "--manifest") {
          options.manifest = value;
        } else if (flag == "--output-dir") {
          options.output_dir = value;
        } else if (flag == "--core-module") {
          options.core_module = value;
        } else if (flag == "--plugin") {
          // `--plugin` may repeat. The names are kept in order, and repeats are kept too.
          options.plugins.push_back(value);
        } else {
          return false;
        }
        return true;
      },
      fail);
  // All four options are required; the check only tests that each is non-empty.
  if (options.manifest.empty() || options.output_dir.empty() || options.core_module.empty() ||
      options.plugins.empty()) {
    fail(
        "usage: arvel_bindings_gen --manifest FILE --output-dir DIR --core-module SPECIFIER "
        "--plugin NAME...");
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  std::ifstream in(options.manifest, std::ios::binary);
  if (!in) fail("cannot read " + options.manifest);
  // With exceptions off, invalid JSON gives a discarded value, which fails the object check below.
  const auto manifest = nlohmann::json::parse(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>(), nullptr, false);
  if (!manifest.is_object() || !manifest.contains("plugins") || !manifest["plugins"].is_array()) {
    fail(options.manifest + " is not a command manifest");
  }
  for (const std::string& name : options.plugins) {
    const nlohmann::json* found = nullptr;
    std::string known;
    for (const auto& plugin : manifest["plugins"]) {
      // An entry with no "name" counts as the empty name.
      const std::string plugin_name = plugin.value("name", std::string());
      // If several entries share the name, the last one wins, because the whole array is always
      // scanned.
      if (plugin_name == name) found = &plugin;
      // `known` lists every entry's name for the error message, empty names included.
      known += (known.empty() ? "" : ", ") + plugin_name;
    }
    if (found == nullptr) {
      fail(fmt::format("the application has no plugin named {} (its plugins: {})", name,
                       known.empty() ? "none" : known));
    }
    // A malformed entry stops the run with the reason `plugin_module` gives.
    auto module = arvel::bindings::plugin_module(*found, options.core_module);
    if (!module) fail(module.error());
    // The pairs hold pointers, so the module text is not copied. The ".js" file is written before
    // the ".d.ts" file.
    for (const auto& [extension, text] : {std::pair{".js", &module->js}, {".d.ts", &module->dts}}) {
      const std::string path = options.output_dir + "/" + name + extension;
      // `write_generated_file` gives back an error message when it fails.
      if (auto error = arvel::tools::write_generated_file(path, *text)) fail(*error);
    }
  }
  return 0;
}
