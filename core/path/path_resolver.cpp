/*
 * Maps each BaseDirectory to a macOS location: most sit under the stored home directory, the App*
 * ones append the application identifier to their base, Temp comes from the standard library and
 * Resource is found beside the executable. resolve_text does the mapping on strings, and directory
 * and resolve wrap its result into filesystem paths. Every failure comes back as UnknownPath,
 * apart from an executable path without a directory, which stops the program. The home directory
 * is looked up once, in from_process, from HOME or else the password database.
 */
#include "core/path/path_resolver.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "core/app/state_manager.h"
#include "core/path/path_ops.h"
#include "utils/config/config.h"
#include "utils/fatal.h"
#include "utils/try.h"

namespace arvel {
namespace {

// Ninja, the build tool, keeps its build log at the top of every output directory it builds
// into. Together with a "target" directory just above, its presence beside the executable marks
// a development build run from its build output, whose resources sit in that same directory.
constexpr std::string_view k_build_output_marker = ".ninja_log";

// Asks the password database for the current user's entry. sysconf returns -1 when it sets no
// bound on the buffer, and 16384 bytes are used then. On ERANGE the buffer is doubled while it is
// under 1 MiB, so from 16384 it grows to at most 1048576 bytes. ERANGE at that size ends in
// nothing, as do any other failure, a missing entry and an empty home field.
std::optional<std::string> password_database_home() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  for (;;) {
    const int failed = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (failed == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (failed != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
      return std::nullopt;
    }
    return std::string(found->pw_dir);
  }
}

// Splits at every "/", keeping empty pieces: "/a/b" gives "", "a", "b".
std::vector<std::string_view> split_at_separator(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
}

}  // namespace

PathResolver::PathResolver(std::string identifier, std::optional<std::string> home,
                           std::filesystem::path executable)
    : m_identifier(std::move(identifier)),
      m_home(std::move(home)),
      m_executable(std::move(executable)) {}

PathResolver PathResolver::from_process(const config::Config& config, const Env& env) {
  return PathResolver(config.identifier, user_home(), env.executable);
}

// An empty HOME counts as unset, so the password database is consulted in that case too.
std::optional<std::string> PathResolver::user_home() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home);
  }
  return password_database_home();
}

Result<std::string> PathResolver::home_relative(std::string_view relative) const {
  // Without a home directory, every home-based directory and every App* directory built on one
  // fails with UnknownPath.
  if (!m_home) return std::unexpected(error::UnknownPath{});
  return path_ops::push(*m_home, relative);
}

Result<std::string> PathResolver::resolve_text(BaseDirectory directory) const {
  using enum BaseDirectory;
  // The identifier is appended only to a successful base, so a failing base's error passes through
  // unchanged.
  auto in_app = [this](Result<std::string> base) -> Result<std::string> {
    if (!base) return base;
    return path_ops::push(std::move(*base), m_identifier);
  };
  switch (directory) {
    case Audio:
      return home_relative("Music");
    case Cache:
      return home_relative("Library/Caches");
    case Config:
    // These three share one directory, so AppConfig, AppData and AppLocalData also resolve to the
    // same path.
    case Data:
    case LocalData:
      return home_relative("Library/Application Support");
    case Document:
      return home_relative("Documents");
    case Download:
      return home_relative("Downloads");
    case Picture:
      return home_relative("Pictures");
    case Public:
      return home_relative("Public");
    case Video:
      return home_relative("Movies");
    case Resource: {
      auto dir = ARVEL_TRY(resource_dir());
      return dir.native();
    }
    case Temp: {
      std::error_code ec;
      auto temp = std::filesystem::temp_directory_path(ec);
      if (ec) return std::unexpected(error::UnknownPath{});
      return temp.native();
    }
    case AppConfig:
      return in_app(resolve_text(Config));
    case AppData:
      return in_app(resolve_text(Data));
    case AppLocalData:
      return in_app(resolve_text(LocalData));
    case AppCache:
      return in_app(resolve_text(Cache));
    case AppLog:
      // Unlike the other App* cases, this one does not recurse into resolve_text.
      return in_app(home_relative("Library/Logs"));
    case Desktop:
      return home_relative("Desktop");
    case Font:
      return home_relative("Library/Fonts");
    case Home:
      return home_relative("");
    case Executable:
    case Runtime:
    case Template:
      break;
  }
  return std::unexpected(error::UnknownPath{});
}

Result<std::filesystem::path> PathResolver::directory(BaseDirectory directory) const {
  auto text = ARVEL_TRY(resolve_text(directory));
  return std::filesystem::path(std::move(text));
}

Result<std::filesystem::path> PathResolver::resolve(BaseDirectory directory,
                                                    const std::optional<std::string>& path) const {
  auto base = ARVEL_TRY(resolve_text(directory));
  if (!path) return std::filesystem::path(std::move(base));
  const std::string relative =
      directory == BaseDirectory::Resource ? path_ops::resource_relative(*path) : *path;
  return std::filesystem::path(path_ops::push(std::move(base), relative));
}

Result<std::filesystem::path> PathResolver::resource_dir() const {
  auto dir = path_ops::dirname(m_executable.native());
  if (!dir) fatal("failed to get exe directory");
  const auto parts = split_at_separator(*dir);
  const std::size_t n = parts.size();
  // Checks whether "target" is the parent or the grandparent of the executable's directory. For
  // "/w/target/debug" the pieces are "", "w", "target" and "debug", so n is 4 and parts[2]
  // matches. The n > 2 test guards the n - 3 index.
  const bool under_target =
      (n >= 2 && parts[n - 2] == "target") || (n > 2 && parts[n - 3] == "target");
  std::error_code ec;
  // A failing existence check sets ec and counts as absent, so the bundle layout is tried next.
  if (under_target &&
      std::filesystem::exists(path_ops::push(*dir, k_build_output_marker), ec)) {
    return std::filesystem::path(*dir);
  }
  // For an executable at "X.app/Contents/MacOS/x" this gives "X.app/Contents/Resources", with ".."
  // and symbolic links resolved; canonical fails when the directory does not exist.
  auto resources =
      std::filesystem::canonical(path_ops::push(*dir, "../Resources"), ec);
  if (ec) return std::unexpected(error::UnknownPath{});
  return resources;
}

}  // namespace arvel
