/*
 * Provides the "path" plugin, whose commands all run inline. Each command decodes its named
 * parameters and calls one `path_ops` function. `resolve_directory` instead asks the shared
 * `PathResolver` state, and the page's number is decoded into a `BaseDirectory`. The plugin
 * handles invokes through the same command set it exposes from `commands()`. It also supplies an
 * initialization script that gives pages the separator and the list delimiter.
 */
#include "core/path/path_plugin.h"

#include <optional>
#include <string>
#include <vector>

#include "core/ipc/command.h"
#include "core/path/base_directory.h"
#include "core/path/path_ops.h"
#include "core/path/path_resolver.h"
#include "core/scripts/initialization_scripts.h"
#include "utils/try.h"
#include "utils/utf8_lossy.h"

namespace arvel {
namespace {

using Paths = std::vector<std::string>;
using Text = std::optional<std::string>;

// Shared descriptors: "path" is a single text, and "paths" is a list of texts taken in order.
constexpr auto k_path = param::value<std::string>("path");
constexpr auto k_paths = param::value<Paths>("paths");

// Every command is pure text work or a lookup in read-only state: all answer at once.
class PathPlugin final : public Plugin {
 public:
  PathPlugin() {
    m_commands
        .add("resolve_directory", Execution::Inline,
             params(param::state<PathResolver>("resolver"),
                    param::value<BaseDirectory>("directory"), param::value<Text>("path")),
             [](const std::shared_ptr<PathResolver>& resolver, BaseDirectory directory,
                const Text& path) -> Result<std::string> {
               // A resolver failure becomes the command's error through `ARVEL_TRY`. A success is
               // a native path, which is then turned into UTF-8 text with `to_utf8_lossy`.
               auto resolved = ARVEL_TRY(resolver->resolve(directory, path));
               return to_utf8_lossy(resolved.native());
             })
        .add("resolve", Execution::Inline, params(k_paths),
             [](const Paths& paths) { return path_ops::resolve(paths); })
        .add("normalize", Execution::Inline, params(k_path),
             [](const std::string& path) { return path_ops::normalize(path); })
        .add("join", Execution::Inline, params(k_paths),
             [](const Paths& paths) { return path_ops::join(paths); })
        .add("dirname", Execution::Inline, params(k_path),
             [](const std::string& path) { return path_ops::dirname(path); })
        .add("extname", Execution::Inline, params(k_path),
             [](const std::string& path) { return path_ops::extname(path); })
        .add("basename", Execution::Inline, params(k_path, param::value<Text>("ext")),
             [](const std::string& path, const Text& ext) { return path_ops::basename(path, ext); })
        .add("is_absolute", Execution::Inline, params(k_path),
             [](const std::string& path) { return path_ops::is_absolute(path); });
  }

  [[nodiscard]] std::string name() const override { return "path"; }
  // `__ARVEL_INTERNALS__.plugins.path`: the separator and the path-list delimiter.
  [[nodiscard]] std::optional<runtime::InitializationScript> initialization_script()
      const override {
    return runtime::InitializationScript{scripts::path_script(), true};
  }
  // Returns true only when `m_commands` handled the invoke.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

// Each call creates a new plugin with its own command set.
std::shared_ptr<Plugin> make_path_plugin() {
  return std::make_shared<PathPlugin>();
}

}  // namespace arvel
