/*
 * Checks the text-only path functions of `path_ops` against tables of inputs and expected answers.
 * Each test loops over its cases and streams the input into a failing expectation, so one bad row
 * names itself without stopping the rest. `outcome` turns a `Result` into one string so success
 * and error rows share a table. `resolve_from` takes the base directory as an argument, which
 * keeps its expectations fixed. `resolve` starts from the process's current directory, so its two
 * tests read or change that directory.
 */
#include "core/path/path_ops.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace arvel::path_ops {
namespace {

// "ok:<text>" or "error:<message>", so that one table holds both outcomes.
std::string outcome(const Result<std::string>& result) {
  // Success and failure get different prefixes, so an error message can never be mistaken for a
  // returned path that happens to read the same.
  return result ? "ok:" + *result : "error:" + result.error().message();
}

TEST(PathJoin, JoinsWithSeparatorsAndNormalizes) {
  struct Case {
    std::vector<std::string> paths;
    std::string expected;
  };
  // Worked example for the first row: the entries are joined as "a/b/../c", and normalizing drops
  // "b" with the "..", which leaves "a/c". An empty or missing list joins to "." rather than to
  // "".
  const Case cases[] = {
      {{"a", "b/", "../c"}, "a/c"},
      {{"", ""}, "."},
      {{}, "."},
      {{"/a", "/b"}, "/a/b"},  // only the first entry's root counts
      {{"a", "", "b"}, "a/b"},
      {{"a/./b", "."}, "a/b"},
      {{"/a", "..", ".."}, "/"},  // nothing above the root
      {{"a\\", "b"}, "a\\b"},   // an entry ending in "\" gets no "/"
  };
  // PrintToString prints the whole vector of entries, since a vector cannot be streamed directly
  // into the failure message.
  for (const auto& c : cases) EXPECT_EQ(join(c.paths), c.expected) << ::testing::PrintToString(c.paths);
}

TEST(PathNormalize, NormalizesLogically) {
  // Normalizing keeps a trailing separator ("a/c/") and collapses repeated separators. A ".."
  // directly under the root is dropped ("/../a" becomes "/a"). Unlike `join`, an empty input stays
  // empty instead of becoming ".".
  const std::pair<std::string, std::string> cases[] = {
      {"a/./b/../c/", "a/c/"},
      {".", "."},
      {"..", ".."},
      {"/", "/"},
      {"//a//b", "/a/b"},
      {"/a/..", "/"},
      {"/../a", "/a"},
      {"a/b/..", "a"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize(input), expected) << input;
}

// A relative path that normalizes to nothing stays relative: it names the current directory and
// keeps the input's trailing separator, it never becomes the root.
TEST(PathNormalize, RelativeInputNeverBecomesRoot) {
  for (const char* input : {"./", "a/../", "a/b/../../", ".//"}) {
    EXPECT_EQ(normalize(input), "./") << input;
  }
}

TEST(PathDirname, GivesParentOrFails) {
  // Trailing separators are ignored before the parent is taken ("/a/b//" gives "/a"). A bare name
  // has an empty parent, which is a success and not an error. Only the root and the empty string
  // fail.
  const std::pair<std::string, std::string> cases[] = {
      {"a/b/", "ok:a"},
      {"a/b", "ok:a"},
      {"/a", "ok:/"},
      {"a", "ok:"},
      {"./a", "ok:."},
      {"a/./b", "ok:a"},
      {"/a/b//", "ok:/a"},
      {"/", "error:path does not have a parent"},
      {"", "error:path does not have a parent"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(outcome(dirname(input)), expected) << input;
}

TEST(PathExtname, GivesTextAfterLastDot) {
  // The extension comes from the last component once trailing separators are gone. A name ending
  // in a dot has an empty extension, which is a success. A name whose only dot is its first
  // character, "..", the root and the empty string all fail.
  const std::pair<std::string, std::string> cases[] = {
      {"archive.tar.gz", "ok:gz"},
      {"/dir/a.", "ok:"},
      {"dir/report.pdf/", "ok:pdf"},
      {".profile", "error:path does not have an extension"},
      {"README", "error:path does not have an extension"},
      {"a/..", "error:path does not have an extension"},
      {"/", "error:path does not have an extension"},
      {"", "error:path does not have an extension"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(outcome(extname(input)), expected) << input;
}

TEST(PathBasename, GivesLastComponentWithoutExt) {
  struct Case {
    std::string path;
    std::optional<std::string> ext;
    std::string expected;
  };
  // The suffix is removed exactly as given, dot or not. So "txt" leaves "b.", the whole name
  // leaves "", and a suffix that does not match leaves the name as it was.
  const Case cases[] = {
      {"/tmp/report.pdf", ".pdf", "ok:report"},
      {"/tmp/report.pdf", std::nullopt, "ok:report.pdf"},
      {"b.txt", "txt", "ok:b."},
      {"b.txt", "b.txt", "ok:"},
      {"b.txt", ".png", "ok:b.txt"},
      {"a/b/", std::nullopt, "ok:b"},
      {"/", std::nullopt, "error:path does not have a basename"},
      {"a/..", std::nullopt, "error:path does not have a basename"},
      {"", std::nullopt, "error:path does not have a basename"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(basename(c.path, c.ext)), c.expected) << c.path;
}

TEST(PathIsAbsolute, TrueOnlyWithLeadingSlash) {
  // Only a leading "/" counts as a root; a leading backslash does not.
  EXPECT_TRUE(is_absolute("/a"));
  EXPECT_TRUE(is_absolute("/"));
  EXPECT_FALSE(is_absolute("a/b"));
  EXPECT_FALSE(is_absolute(""));
  EXPECT_FALSE(is_absolute("\\a"));
}

TEST(PathResolve, PushesEntriesOntoDirectoryAndNormalizes) {
  struct Case {
    std::vector<std::string> paths;
    std::string expected;
  };
  // The base "/home/u" is used for every row. An empty list answers the base itself. Climbing past
  // the root stops at "/". Empty entries and trailing separators leave no mark on the result.
  const Case cases[] = {
      {{}, "/home/u"},
      {{"a", "../b", "./c"}, "/home/u/b/c"},
      {{"a", "/etc", "x"}, "/etc/x"},  // an absolute entry replaces everything before it
      {{"../../../.."}, "/"},
      {{"a//b/", ""}, "/home/u/a/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_from("/home/u", c.paths), c.expected) << ::testing::PrintToString(c.paths);
  }
}

TEST(PathResolve, StartsFromCurrentWorkingDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  // The "./y/.." entry cancels out, so only "x" is added to the current directory.
  EXPECT_EQ(outcome(resolve({"x", "./y/.."})), "ok:" + cwd + "/x");
}

TEST(PathResolve, ReportsUnreadableWorkingDirectory) {
  // The directory name carries the process id, so parallel test runs do not share it. The test
  // moves into the directory and then deletes it, which leaves the process in a working directory
  // that no longer exists.
  const auto previous = std::filesystem::current_path();
  const auto gone = std::filesystem::temp_directory_path() /
                    ("arvel-path-cwd-" + std::to_string(::getpid()));
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  const auto result = resolve({"a"});
  // The old working directory is restored before anything is asserted, so a failing check cannot
  // leave later tests running inside the deleted directory.
  std::filesystem::current_path(previous);
  EXPECT_EQ(outcome(result),
            "error:failed to read current dir: No such file or directory (os error 2)");
}

TEST(PathResourceRelative, RewritesRootAndParentIntoNames) {
  // ".." becomes "_up_" and a leading root becomes "_root_", so the result can be appended under a
  // base directory and stay beneath it; the resolver does this for resources. A lone "." maps to
  // the empty string.
  const std::pair<std::string, std::string> cases[] = {
      {"../icons/a.png", "_up_/icons/a.png"},
      {"/x", "_root_/x"},
      {"./a/./b", "a/b"},
      {"a/../../b", "a/_up_/_up_/b"},
      {".", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(resource_relative(input), expected) << input;
}

}  // namespace
}  // namespace arvel::path_ops
