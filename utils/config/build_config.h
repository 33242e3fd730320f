#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "utils/url.h"

namespace arvel::config {

// Where the built front-end is: a URL, a directory, or a list of files.
struct FrontendDist {
  std::variant<Url, std::filesystem::path, std::vector<std::filesystem::path>> value;

  // The URL form, or nullptr.
  [[nodiscard]] const Url* url() const { return std::get_if<Url>(&value); }
  friend bool operator==(const FrontendDist&, const FrontendDist&) = default;
};

// A command the build tools run before a step.
struct BuildCommand {
  std::string script;
  std::optional<std::string> cwd;
  bool wait = false;  // before the development server only: wait for the command to end
  friend bool operator==(const BuildCommand&, const BuildCommand&) = default;
};

struct BuildConfig {
  std::optional<std::string> runner;
  std::optional<Url> dev_url;  // the development server's address
  std::optional<FrontendDist> frontend_dist;
  std::optional<BuildCommand> before_dev_command;
  std::optional<BuildCommand> before_build_command;
  std::optional<BuildCommand> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;
  friend bool operator==(const BuildConfig&, const BuildConfig&) = default;
};

}  // namespace arvel::config
