/*
 * Tests `PathResolver`, which is built from an identifier, an optional home directory and an
 * executable path. The tests cover how each `BaseDirectory` maps to a macOS location, how
 * `resolve` appends a path, and where the resource directory is looked for. Table tests use a
 * fixed home and a fake executable, so no real directory is touched. The resource tests build real
 * trees under `TempTree`, because `resource_dir` inspects the file system and follows links. The
 * file also checks how `user_home` prefers HOME over the password database, how a fatal stop
 * surfaces, and how `BaseDirectory` decodes from JSON with its error messages.
 */
#include "core/path/path_resolver.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "utils/fatal.h"
#include "utils/json/decode.h"

namespace arvel {
namespace {

namespace fs = std::filesystem;

// The "ok:"/"error:" prefixes let one string comparison check either outcome.
std::string outcome(const Result<fs::path>& result) {
  return result ? "ok:" + result->string() : "error:" + result.error().message();
}

// A fresh directory tree for one test, removed afterwards.
class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree is named after the running test and the process id, so tests and parallel runs each
    // get their own directory. Removing it first clears anything an earlier crashed run left
    // behind.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::temp_directory_path() /
             ("arvel-path-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root);
    // The root is made canonical so that expected paths built from `root()` agree with resolver
    // answers that name real directories rather than links.
    m_root = fs::canonical(m_root);
  }
  void TearDown() override { fs::remove_all(m_root); }

  // Creates the file `relative` (and its directories) and returns its path.
  fs::path file(const std::string& relative) {
    const fs::path path = m_root / relative;
    fs::create_directories(path.parent_path());
    // Writing one byte creates the file; its content is not otherwise used.
    std::ofstream(path) << "x";
    return path;
  }
  fs::path dir(const std::string& relative) {
    fs::create_directories(m_root / relative);
    return m_root / relative;
  }
  [[nodiscard]] const fs::path& root() const { return m_root; }

 private:
  fs::path m_root;
};

PathResolver resolver_at(fs::path executable) {
  // The identifier and home are fixed here, so in each test only the executable path changes.
  return PathResolver("com.example.app", "/Users/me", std::move(executable));
}

TEST(PathResolverTable, ResolvesMacosDirectories) {
  const auto resolver = resolver_at("/nowhere/app");
  // App-specific directories add the identifier to their base. Temp comes from the system
  // temporary directory, not from home. The three codes with no macOS location fail with "unknown
  // path".
  const std::pair<BaseDirectory, std::string> cases[] = {
      {BaseDirectory::Audio, "/Users/me/Music"},
      {BaseDirectory::Cache, "/Users/me/Library/Caches"},
      {BaseDirectory::Config, "/Users/me/Library/Application Support"},
      {BaseDirectory::Data, "/Users/me/Library/Application Support"},
      {BaseDirectory::LocalData, "/Users/me/Library/Application Support"},
      {BaseDirectory::Document, "/Users/me/Documents"},
      {BaseDirectory::Download, "/Users/me/Downloads"},
      {BaseDirectory::Picture, "/Users/me/Pictures"},
      {BaseDirectory::Public, "/Users/me/Public"},
      {BaseDirectory::Video, "/Users/me/Movies"},
      {BaseDirectory::AppConfig, "/Users/me/Library/Application Support/com.example.app"},
      {BaseDirectory::AppData, "/Users/me/Library/Application Support/com.example.app"},
      {BaseDirectory::AppLocalData, "/Users/me/Library/Application Support/com.example.app"},
      {BaseDirectory::AppCache, "/Users/me/Library/Caches/com.example.app"},
      {BaseDirectory::AppLog, "/Users/me/Library/Logs/com.example.app"},
      {BaseDirectory::Desktop, "/Users/me/Desktop"},
      {BaseDirectory::Font, "/Users/me/Library/Fonts"},
      {BaseDirectory::Home, "/Users/me"},
      {BaseDirectory::Temp, fs::temp_directory_path().string()},
      {BaseDirectory::Executable, "unknown path"},
      {BaseDirectory::Runtime, "unknown path"},
      {BaseDirectory::Template, "unknown path"},
  };
  for (const auto& [code, expected] : cases) {
    const auto result = resolver.directory(code);
    // The numeric code is printed on failure, because the enum value cannot be streamed directly.
    EXPECT_EQ(result ? result->string() : result.error().message(), expected)
        << static_cast<int>(code);
  }
}

TEST(PathResolverTable, HomeWithTrailingSlashGetsNoDoubleSeparator) {
  // A home given with a trailing "/" still produces exactly one separator before "Documents".
  const PathResolver resolver("id", "/Users/me/", "/nowhere/app");
  EXPECT_EQ(outcome(resolver.directory(BaseDirectory::Document)), "ok:/Users/me/Documents");
}

TEST(PathResolverTable, WithoutHomeOnlyHomeDirectoriesAreUnknown) {
  const PathResolver resolver("id", std::nullopt, "/nowhere/app");
  // With no home, the directories derived from home fail. Temp does not depend on home and still
  // resolves.
  for (auto code : {BaseDirectory::Home, BaseDirectory::Audio, BaseDirectory::AppData,
                    BaseDirectory::AppLog, BaseDirectory::Font}) {
    EXPECT_EQ(outcome(resolver.directory(code)), "error:unknown path") << static_cast<int>(code);
  }
  EXPECT_TRUE(resolver.directory(BaseDirectory::Temp));
}

TEST(PathResolverAppend, AppendsPathOrTakesAbsoluteOne) {
  const auto resolver = resolver_at("/nowhere/app");
  const std::string data = "/Users/me/Library/Application Support/com.example.app";
  // The appended path may be absent or empty, and both give the directory itself. An absolute path
  // replaces the directory entirely. An unknown directory fails before any path is appended.
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::AppData, std::nullopt)), "ok:" + data);
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::AppData, "db/main.sqlite")),
            "ok:" + data + "/db/main.sqlite");
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::AppData, "/etc/hosts")), "ok:/etc/hosts");
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::AppData, "")), "ok:" + data);
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::Runtime, "a")), "error:unknown path");
}

TEST(PathResolverHome, PrefersNonEmptyHomeOverPasswordDatabase) {
  const char* saved = std::getenv("HOME");
  // HOME is saved so it can be put back. The account's entry from the password database is the
  // value expected whenever HOME is empty or unset.
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const std::string account_home = entry->pw_dir;

  ::setenv("HOME", "/from/env", 1);
  EXPECT_EQ(PathResolver::user_home(), "/from/env");
  ::setenv("HOME", "", 1);
  EXPECT_EQ(PathResolver::user_home(), account_home);
  ::unsetenv("HOME");
  EXPECT_EQ(PathResolver::user_home(), account_home);

  // When HOME was unset at the start it is left unset, which matches the state after the last
  // step.
  if (previous) ::setenv("HOME", previous->c_str(), 1);
}

using PathResolverResources = TempTree;

TEST_F(PathResolverResources, BuildOutputDirectoryUnderTargetIsItsOwnResourceDirectory) {
  // A build directory counts as its own resource directory when it holds the build tool's marker
  // file and sits below a "target" directory. The two rows show that the marker can sit at more
  // than one depth below "target".
  for (const std::string build : {"proj/target/debug", "proj/target/x86_64/debug"}) {
    file(build + "/.ninja_log");
    const auto exe = file(build + "/app");
    EXPECT_EQ(outcome(resolver_at(exe).resource_dir()), "ok:" + (root() / build).string());
  }
}

TEST_F(PathResolverResources, BuildOutputNeedsMarkerAndTargetDirectory) {
  // Under "target" but without the build tool's marker, and with the marker but no "target":
  // both fall back to "../Resources", which does not exist here.
  const auto unmarked = file("a/target/debug/app");
  EXPECT_EQ(outcome(resolver_at(unmarked).resource_dir()), "error:unknown path");
  file("b/out/debug/.ninja_log");
  const auto untargeted = file("b/out/debug/app");
  EXPECT_EQ(outcome(resolver_at(untargeted).resource_dir()), "error:unknown path");
}

TEST_F(PathResolverResources, BundleResourcesAreCanonical) {
  // The bundle's Resources directory is a sibling of the MacOS directory that holds the
  // executable, inside Contents.
  const auto resources = dir("Real.app/Contents/Resources");
  file("Real.app/Contents/MacOS/exe");
  // Reached through a symbolic link: the answer names the real directory.
  fs::create_directory_symlink(root() / "Real.app", root() / "Link.app");
  const auto resolver = resolver_at(root() / "Link.app/Contents/MacOS/exe");
  EXPECT_EQ(outcome(resolver.resource_dir()), "ok:" + resources.string());
  // Resource paths pass through the same rewriting as `resource_relative`, so ".." and a leading
  // root are turned into names under the Resources directory.
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::Resource, "../icons/a.png")),
            "ok:" + resources.string() + "/_up_/icons/a.png");
  EXPECT_EQ(outcome(resolver.resolve(BaseDirectory::Resource, "/x")),
            "ok:" + resources.string() + "/_root_/x");
}

TEST_F(PathResolverResources, MissingResourcesIsUnknownPath) {
  // The bundle has an executable but no Resources directory, so the lookup fails instead of naming
  // a missing directory.
  const auto resolver = resolver_at(file("Bare.app/Contents/MacOS/exe"));
  EXPECT_EQ(outcome(resolver.directory(BaseDirectory::Resource)), "error:unknown path");
}

TEST(PathResolverResourcesFatal, ExecutableWithoutParentStops) {
  // While this scope is alive, a fatal stop is thrown as `FatalStop` rather than ending the
  // process, which lets `EXPECT_THROW` see it. An executable at "/" has no parent directory, so
  // resource lookup stops with the message captured from stderr.
  FatalUnwindScope unwind;
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(static_cast<void>(resolver_at("/").resource_dir()), FatalStop);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "failed to get exe directory\n");
}

TEST(BaseDirectoryDecode, AcceptsCodesOneToTwentyThree) {
  // Both ends of the range decode. Each failure row is parsed from request text, and the failures
  // show that a value out of range, a string and an integer that does not fit a u16 each get a
  // different message.
  EXPECT_EQ(json::decode<BaseDirectory>(json::Value::parse("1")), BaseDirectory::Audio);
  EXPECT_EQ(json::decode<BaseDirectory>(json::Value::parse("23")), BaseDirectory::Template);
  const std::string range =
      "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  // Read from request text, as pages send it.
  const std::pair<json::Value, std::string> failures[] = {
      {json::Value::parse("0"), "invalid value: 0, expected one of: " + range},
      {json::Value::parse("24"), "invalid value: 24, expected one of: " + range},
      {json::Value::parse("\"11\""), "invalid type: string \"11\", expected u16"},
      {json::Value::parse("-1"), "invalid value: integer `-1`, expected u16"},
      {json::Value::parse("70000"), "invalid value: integer `70000`, expected u16"},
  };
  for (const auto& [value, expected] : failures) {
    const auto decoded = json::decode<BaseDirectory>(value);
    ASSERT_FALSE(decoded) << value;
    EXPECT_EQ(decoded.error().message(), expected);
  }
}

}  // namespace
}  // namespace arvel
