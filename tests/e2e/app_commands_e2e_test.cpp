// The app, path and image commands in the real `mendrix`: what its access list grants answers
// from the page, what it does not grant is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/page_session.h"

namespace arvel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One WebDriver session on mendrix, started with a home directory of the test's own.
class MendrixCommandsE2E : public PageSuite<> {
 protected:
  // A fresh home directory is made and set in HOME before `start`, so the program resolves its
  // paths under it.
  static void SetUpTestSuite() {
    // The process id in the name keeps runs that happen at the same time apart.
    s_home = fs::temp_directory_path() / ("arvel-home-" + std::to_string(::getpid()));
    fs::create_directories(s_home);
    // The program inherits it through the driver.
    ::setenv("HOME", s_home.c_str(), 1);
    start(ARVEL_MENDRIX);
  }
  static void TearDownTestSuite() {
    // The page session is dropped before its home is deleted.
    s_page.reset();
    std::error_code ignored;
    // The `error_code` overload keeps a failed removal from throwing during teardown.
    fs::remove_all(s_home, ignored);
  }

  static inline fs::path s_home;
};

TEST_F(MendrixCommandsE2E, AppCommandsAnswerTheApplicationsIdentity) {
  // Each command should answer its identity value directly.
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:app|name", "Mendrix"},
      {"plugin:app|version", "0.1.0"},
      {"plugin:app|arvel_version", "2.9.5"},
      {"plugin:app|identifier", "io.arvel.mendrix"},
      {"plugin:app|bundle_type", "app"},
  };
  for (const auto& [command, expected] : cases) {
    EXPECT_EQ(s_page->invoke(command), Json::array({"ok", expected})) << command;
  }
  // The access list does not grant this command, so the page gets the refusal message.
  EXPECT_EQ(s_page->invoke("plugin:app|app_show"),
            Json::array({"error", "Command plugin:app|app_show not allowed by ACL"}));
}

TEST_F(MendrixCommandsE2E, PathResolvesUnderTheHomeItWasStartedWith) {
  // The data directory that mendrix resolves for directory 14, under the home set at startup.
  const std::string data = s_home.string() + "/Library/Application Support/io.arvel.mendrix";
  EXPECT_EQ(s_page->invoke("plugin:path|resolve_directory", {{"directory", 14}}),
            Json::array({"ok", data}));
  // A relative `path` is appended to the resolved directory.
  EXPECT_EQ(s_page->invoke("plugin:path|resolve_directory",
                           {{"directory", 14}, {"path", "db/main.sqlite"}}),
            Json::array({"ok", data + "/db/main.sqlite"}));
  // The join normalizes the parts, so "b/" followed by "../c" leaves "a/c".
  EXPECT_EQ(s_page->invoke("plugin:path|join", {{"paths", {"a", "b/", "../c"}}}),
            Json::array({"ok", "a/c"}));
  // The separator and the delimiter come from constants in the page, not from a command.
  EXPECT_EQ(s_page->run("return [window.__ARVEL_INTERNALS__.plugins.path.sep, "
                        "window.__ARVEL_INTERNALS__.plugins.path.delimiter];"),
            Json::array({"/", ":"}));
}

TEST_F(MendrixCommandsE2E, ImageRoundTripsThroughItsResourceId) {
  // A 2 × 1 image takes eight bytes, two RGBA pixels.
  const Json created = s_page->invoke("plugin:image|new",
                                      {{"rgba", {255, 0, 0, 255, 0, 255, 0, 255}},
                                       {"width", 2}, {"height", 1}});
  ASSERT_EQ(created[0], "ok") << created;
  // The answer is a resource id, an unsigned number that the later calls pass back.
  ASSERT_TRUE(created[1].is_number_unsigned()) << created;
  const Json rid = created[1];
  EXPECT_EQ(s_page->invoke("plugin:image|size", {{"rid", rid}}),
            Json::parse(R"(["ok", {"width": 2, "height": 1}])"));
  EXPECT_EQ(s_page->invoke("plugin:image|rgba", {{"rid", rid}}),
            Json::parse(R"(["ok", [255, 0, 0, 255, 0, 255, 0, 255]])"));
  // Closing the resource frees its id, so the next `size` call on that id fails.
  EXPECT_EQ(s_page->invoke("plugin:resources|close", {{"rid", rid}}), Json::parse(R"(["ok", null])"));
  EXPECT_EQ(s_page->invoke("plugin:image|size", {{"rid", rid}}),
            Json::array({"error", "The resource id " + rid.dump() + " is invalid."}));
}

}  // namespace
}  // namespace arvel::testing
