// The resolver program as the build runs it: a bad input must stop the build with a message.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/utils/acl/acl_files.h"

namespace arvel::acl {
namespace {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  // Status -1 means the command could not be started or did not exit normally.
  std::string output;  // standard output and standard error
};

std::string quoted(const std::string& text) {
  std::string out = "'";
  // Each text is wrapped in single quotes for the shell, and an inner quote becomes '\'' so the
  // quoting stays unbroken: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Run run_tool(const std::vector<std::string>& args) {
  std::string command = quoted(ARVEL_ACL_RESOLVE);
  for (const auto& arg : args) command += " " + quoted(arg);
  // Standard error goes into the pipe, so the tool's messages land in output.
  command += " 2>&1";
  Run run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  // Reading goes on until fread returns 0 at the end of the stream.
  while (const auto n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    run.output.append(buffer.data(), n);
  }
  const int status = ::pclose(pipe);
  // pclose waits for the shell and gives its wait status; only a normal exit gives a code.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class AclResolveTool : public ::testing::Test {
 protected:
  // The framework's manifests, as the build passes them.
  std::vector<std::string> args_with_core_manifests() const {
    // The output path comes first, then one --manifest pair for each core manifest file.
    std::vector<std::string> args = {"--output", m_output.string()};
    for (const auto& path : testing::core_manifest_files()) {
      args.insert(args.end(), {"--manifest", path.string()});
    }
    return args;
  }

  static std::string fixture(const std::string& name) {
    return (fs::path(ARVEL_ACL_FIXTURES) / name).string();
  }

  // Lives in the test temporary directory, under the same name as this source file.
  fs::path m_output = fs::path(::testing::TempDir()) / "acl_resolve_tool_test.cpp";
};

TEST_F(AclResolveTool, FailsWithAMessageAndLeavesNoTable) {
  struct Case {
    std::vector<std::string> extra_args;
    std::string message;
  };
  // Each case runs with the core manifests plus its extra arguments. A message is matched as a
  // substring, so the JSON case checks only its prefix. The last case passes no capability and
  // expects the usage line.
  const std::vector<Case> cases = {
      {{"--capability", fixture("unknown_permission.json")},
       R"(arvel_acl_resolve: error: capability "bad": unknown permission "core:window:allow-fly")"},
      {{"--manifest", fixture("broken_manifest.json"), "--capability",
        fixture("broken_default.json")},
       R"(arvel_acl_resolve: error: capability "uses-broken": unknown permission "broken:allow-stop", referred to by "broken:default")"},
      {{"--capability", fixture("unknown_manifest.json")},
       R"(arvel_acl_resolve: error: capability "elsewhere": unknown manifest "fs" of permission "fs:default")"},
      {{"--capability", fixture("not_json.json")},
       "arvel_acl_resolve: error: " + fixture("not_json.json") + ": not valid JSON: "},
      {{"--manifest", fixture("unknown_permission.json"), "--capability",
        fixture("broken_default.json")},
       "arvel_acl_resolve: error: " + fixture("unknown_permission.json") +
           R"(: name: unknown member, expected one of "key")"},
      {{"--capability", fixture("missing.json")},
       "arvel_acl_resolve: error: " + fixture("missing.json") + ": cannot be read"},
      {{"--manifest", ARVEL_SOURCE_DIR "/core/permissions/log.json", "--capability",
        fixture("unknown_manifest.json")},
       R"(manifest "log" is already defined by )"},
      {{}, "arvel_acl_resolve: error: usage: arvel_acl_resolve --output FILE"},
  };
  for (const auto& c : cases) {
    // A table from an earlier run must not survive a failed one.
    std::ofstream(m_output) << "stale";
    auto args = args_with_core_manifests();
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    const auto run = run_tool(args);
    // Every failure must exit with status 1 and show its message.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // The "stale" file written before the run must be gone afterwards, so a failed run leaves no
    // table behind.
    EXPECT_FALSE(fs::exists(m_output)) << c.message;
  }
}

}  // namespace
}  // namespace arvel::acl
