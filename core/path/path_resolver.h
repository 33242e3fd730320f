#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/app/error.h"
#include "core/path/base_directory.h"

namespace arvel {

namespace config {
struct Config;
}
struct Env;

// Resolves the well-known directories of the user and of the application by the macOS directory
// table. One per application, kept in the application's state; read-only after start-up, so it
// may be used from any thread.
class PathResolver {
 public:
  // `identifier`: the application identifier; `home`: the user's home directory, nothing when
  // it cannot be determined; `executable`: the running program's path.
  PathResolver(std::string identifier, std::optional<std::string> home,
               std::filesystem::path executable);

  // The resolver of this process: the configuration's identifier, `user_home()` and the
  // executable path taken into `env` at start-up.
  [[nodiscard]] static PathResolver from_process(const config::Config& config, const Env& env);

  // HOME when it is set and not empty, otherwise the home directory of the current user's
  // password database entry; nothing when neither gives one.
  [[nodiscard]] static std::optional<std::string> user_home();

  // The directory of `directory`; `UnknownPath` for the directories macOS does not have
  // (executables, runtime, templates) and for any that cannot be determined.
  [[nodiscard]] Result<std::filesystem::path> directory(BaseDirectory directory) const;
  // The directory with `path` appended. For the resource directory `path` is first rewritten so
  // that it stays inside ("/" becomes "_root_", ".." becomes "_up_"); for every other directory
  // an absolute `path` replaces the directory.
  [[nodiscard]] Result<std::filesystem::path> resolve(BaseDirectory directory,
                                                      const std::optional<std::string>& path) const;

  // The application's resource directory: the executable's own directory for a development build
  // run from its build output, otherwise "../Resources" beside the executable's directory, made
  // canonical (`UnknownPath` when it does not exist). An executable path without a parent
  // directory breaks an invariant of start-up and stops the program.
  [[nodiscard]] Result<std::filesystem::path> resource_dir() const;

 private:
  [[nodiscard]] Result<std::string> home_relative(std::string_view relative) const;
  [[nodiscard]] Result<std::string> resolve_text(BaseDirectory directory) const;

  std::string m_identifier;
  std::optional<std::string> m_home;
  std::filesystem::path m_executable;
};

}  // namespace arvel
