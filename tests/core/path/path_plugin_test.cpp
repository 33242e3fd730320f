/*
 * Runs the path plugin's commands through a built application on the headless shell. Every command
 * is called from the main page, and its answer is compared as an "ok:<json>" or "error:<json>"
 * string. The ACL grants every path command except `basename`, so one test can see a refusal.
 * Other tests cover the text operations, directory lookup through the managed resolver, errors
 * from decoding the `directory` argument, and the one initialization script that pages receive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/path/path_resolver.h"
#include "core/scripts/initialization_scripts.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {
namespace {

// The application as built by the framework, with every path command granted to every window
// except `basename`.
class PathPlugin : public AppFixture {
 protected:
  // The access list is placed in the context before `build`, so the grants are in force when the
  // main page first loads. `pump` gives the loop a turn so that the native webview exists before
  // the assertion.
  void SetUp() override {
    Context context = test_context();
    acl::ResolvedAccessList access;
    grant_everywhere(access, {"plugin:path|resolve_directory", "plugin:path|resolve",
                              "plugin:path|normalize", "plugin:path|join", "plugin:path|dirname",
                              "plugin:path|extname", "plugin:path|is_absolute"});
    context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
    build(std::move(context));
    pump();
    ASSERT_TRUE(native_webview());
  }

  std::string path(const std::string& command, const nlohmann::json& body) {
    return invoke_main("plugin:path|" + command, body.dump());
  }
  // These helpers build expected answers in the same "ok:"/"error:" plus JSON form that
  // `invoke_main` returns, so that strings are quoted and escaped the same way on both sides.
  static std::string ok(const nlohmann::json& value) { return "ok:" + value.dump(); }
  static std::string error(const std::string& text) { return "error:" + nlohmann::json(text).dump(); }
};

// Each expectation matches a row of the plain `path_ops` tests, which shows that the commands pass
// their arguments through and encode errors as JSON strings.
TEST_F(PathPlugin, AnswersTextOperations) {
  EXPECT_EQ(path("join", {{"paths", {"a", "b/", "../c"}}}), ok("a/c"));
  EXPECT_EQ(path("normalize", {{"path", "a/../"}}), ok("./"));
  EXPECT_EQ(path("dirname", {{"path", "/"}}), error("path does not have a parent"));
  EXPECT_EQ(path("extname", {{"path", ".profile"}}), error("path does not have an extension"));
  EXPECT_EQ(path("is_absolute", {{"path", "/a"}}), ok(true));
  EXPECT_EQ(path("resolve", {{"paths", {"x"}}}),
            ok(std::filesystem::current_path().string() + "/x"));
}

TEST_F(PathPlugin, ResolvesDirectoriesThroughManagedResolver) {
  // The expected directory is built from the real user home together with the test identifier, so
  // it matches whatever machine runs the test.
  const auto home = PathResolver::user_home();
  ASSERT_TRUE(home);
  const std::string data = *home + "/Library/Application Support/dev.arvel.test";
  EXPECT_EQ(path("resolve_directory", {{"directory", 14}}), ok(data));
  EXPECT_EQ(path("resolve_directory", {{"directory", 14}, {"path", "db/main.sqlite"}}),
            ok(data + "/db/main.sqlite"));
  // A null `path` gives the same answer as leaving the key out.
  EXPECT_EQ(path("resolve_directory", {{"directory", 14}, {"path", nullptr}}), ok(data));
  // The code here is inside the accepted range and decodes, but the resolver has no directory for
  // it, so the answer is the resolver's "unknown path" and not a decoding error.
  EXPECT_EQ(path("resolve_directory", {{"directory", 22}}), error("unknown path"));
}

TEST_F(PathPlugin, RejectsBadDirectoryArguments) {
  // Decoding failures are prefixed with the argument name and the command name, and then give the
  // decoder's own message.
  const std::string prefix = "invalid args `directory` for command `resolve_directory`: ";
  EXPECT_EQ(path("resolve_directory", {{"directory", 0}}),
            error(prefix +
                  "invalid value: 0, expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
                  "14, 15, 16, 17, 18, 19, 20, 21, 22, 23"));
  EXPECT_EQ(path("resolve_directory", {{"directory", "home"}}),
            error(prefix + "invalid type: string \"home\", expected u16"));
  EXPECT_EQ(path("resolve_directory", nlohmann::json::object()),
            error(prefix + "command resolve_directory missing required key directory"));
}

// `basename` was left out of the grants, so the ACL refuses it before its arguments are read.
TEST_F(PathPlugin, RefusesCommandNotGranted) {
  EXPECT_EQ(path("basename", {{"path", "a.txt"}}),
            error("Command plugin:path|basename not allowed by ACL"));
}

TEST_F(PathPlugin, PagesGetSeparatorScriptOnce) {
  const std::string script = scripts::path_script();
  // Every initialization script is counted that contains the separator script, so the test catches
  // the script being missing and also being injected twice.
  int found = 0;
  for (const auto& user_script : native_webview()->initialization_scripts()) {
    if (user_script.source.find(script) != std::string::npos) ++found;
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace arvel::testing
