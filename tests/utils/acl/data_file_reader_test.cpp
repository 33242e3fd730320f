/*
 * Tests the two JSON readers: read_manifest_file, which returns a manifest together with its key,
 * and read_capability_file, which returns a capability. For each reader, one test parses a
 * document that uses every member and compares the result with a literal, filling in the defaults
 * and the permissions the reader derives. Another test runs a table of bad documents, and each one
 * must fail with an exact message. Each message begins with the path of the faulty member, such as
 * "permissions[0].scope.only", so any change to error wording has to be copied into these strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/acl/data_file_reader.h"

namespace arvel::acl {
namespace {

// One rejected input: the document text and the full error message expected for it.
struct Case {
  std::string text;
  std::string message;
};

TEST(ReadManifestFile, ReadsEveryMember) {
  const auto keyed = read_manifest_file(R"({
    "key": "fs",
    "commands": ["read_file"],
    "default": ["allow-read-file", "home"],
    "permissions": [{"identifier": "home", "description": "Home folder", "version": 2,
                     "commands": {"allow": ["read_file"], "deny": ["write_file"]},
                     "scope": {"allow": [{"path": "$HOME"}, 3, null]},
                     "platforms": ["macos", "linux"]}],
    "sets": [{"identifier": "all", "description": "All", "permissions": ["home", "core:default"]}],
    "global_scope_schema": {"type": "object"}
  })");
  ASSERT_TRUE(keyed.has_value()) << keyed.error().message();
  EXPECT_EQ(keyed->key, "fs");
  const auto& manifest = keyed->manifest;
  // The "default" array becomes a set with identifier "default" and an empty description. Its
  // references are kept in file order, whether they name a derived permission or one declared in
  // the file.
  EXPECT_EQ(manifest.default_permission,
            (PermissionSet{"default", "", {"allow-read-file", "home"}}));
  // 3 = "allow-read-file" and "deny-read-file", derived from the one command, plus the declared
  // "home". The set "all" is kept in a separate map and is not counted here.
  ASSERT_EQ(manifest.permissions.size(), 3u);
  EXPECT_EQ(manifest.permissions.at("deny-read-file").commands,
            (Commands{.allow = {}, .deny = {"read_file"}}));
  // Scope entries keep any JSON value, including the number 3 and null. An absent "deny" stays
  // nullopt rather than becoming an empty array.
  EXPECT_EQ(manifest.permissions.at("home"),
            (Permission{.identifier = "home",
                        .description = "Home folder",
                        .version = 2,
                        .commands = {.allow = {"read_file"}, .deny = {"write_file"}},
                        .scope = {.allow = std::vector<Value>{Value{{"path", "$HOME"}}, Value(3),
                                                              Value(nullptr)},
                                  .deny = std::nullopt},
                        .platforms = std::vector<Target>{Target::MacOs, Target::Linux}}));
  EXPECT_EQ(manifest.permission_sets.at("all"),
            (PermissionSet{"all", "All", {"home", "core:default"}}));
  EXPECT_EQ(manifest.global_scope_schema, Value({{"type", "object"}}));
}

TEST(ReadManifestFile, NamesTheFaultyMember) {
  // Each case breaks one rule. A duplicate command is reported through the permission name it
  // derives: "x" twice clashes as "allow-x" at index 1. A declared permission named "deny-x"
  // collides with the derived one. Sets share one namespace with permissions, and "default" is
  // reserved for the default set. Version 0 fails the positive-integer rule. Unknown members and
  // platforms list the accepted names in a fixed order.
  const std::vector<Case> cases = {
      {"[]", "document: expected an object, found array"},
      {R"({"commands": []})", R"(document: missing member "key")"},
      {R"({"key": ""})", "key: must not be empty"},
      {R"({"key": "a", "comands": []})",
       R"(comands: unknown member, expected one of "key", "commands", "default", "permissions", "sets", "global_scope_schema")"},
      {R"({"key": "a", "commands": ["x", 4]})", "commands[1]: expected a string, found number"},
      {R"({"key": "a", "commands": ["x", "x"]})", R"(commands[1]: "allow-x" is declared twice)"},
      {R"({"key": "a", "commands": ["x"], "permissions": [{"identifier": "deny-x"}]})",
       R"(permissions[0]: "deny-x" is declared twice)"},
      {R"({"key": "a", "permissions": [{"identifier": "p"}], "sets": [{"identifier": "p", "permissions": []}]})",
       R"(sets[0]: "p" is declared twice)"},
      {R"({"key": "a", "sets": [{"identifier": "default", "permissions": []}]})",
       R"(sets[0]: "default" names the default set)"},
      {R"({"key": "a", "sets": [{"identifier": "s"}]})",
       R"(sets[0]: missing member "permissions")"},
      {R"({"key": "a", "permissions": [{"identifier": "p", "version": 0}]})",
       "permissions[0].version: expected a positive integer, found number"},
      {R"({"key": "a", "permissions": [{"identifier": "p", "commands": {"allow": "x"}}]})",
       "permissions[0].commands.allow: expected an array, found string"},
      {R"({"key": "a", "permissions": [{"identifier": "p", "scope": {"allow": [], "only": []}}]})",
       R"(permissions[0].scope.only: unknown member, expected one of "allow", "deny")"},
      {R"({"key": "a", "permissions": [{"identifier": "p", "platforms": ["beos"]}]})",
       R"(permissions[0].platforms[0]: unknown platform "beos", expected one of "macos", "windows", "linux", "android", "ios")"},
  };
  // ASSERT_FALSE stops before error() is read when a bad document is accepted by mistake.
  for (const auto& c : cases) {
    const auto keyed = read_manifest_file(c.text);
    ASSERT_FALSE(keyed.has_value()) << c.text;
    EXPECT_EQ(keyed.error().message(), c.message);
  }
  // The text is cut off after a comma. Only the prefix is checked, because the rest of the message
  // comes from the JSON parser.
  const auto broken = read_manifest_file(R"({"key": "a",)");
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().message().starts_with("not valid JSON: ")) << broken.error().message();
  // A number beyond f64 is invalid JSON too, not an exception.
  const auto overflow = read_manifest_file(R"({"key": 1e999})");
  ASSERT_FALSE(overflow.has_value());
  EXPECT_TRUE(overflow.error().message().starts_with("not valid JSON: ")) << overflow.error().message();
}

// A permission given as a plain string gets an empty scope. The object form carries its own
// "allow" and "deny" values next to "identifier".
TEST(ReadCapabilityFile, ReadsEveryMemberAndDefaults) {
  const auto full = read_capability_file(R"({
    "name": "wide", "description": "d", "local": false, "remote": ["https://example.com/*"],
    "windows": ["main"], "webviews": ["v"], "platforms": ["macos"],
    "permissions": ["core:default", {"identifier": "fs:home", "allow": [1], "deny": ["x"]}]
  })");
  ASSERT_TRUE(full.has_value()) << full.error().message();
  // The file's "remote" member fills remote_urls, and "local": false is kept as given.
  EXPECT_EQ(*full, (Capability{.name = "wide",
                               .description = "d",
                               .remote_urls = std::vector<std::string>{"https://example.com/*"},
                               .local = false,
                               .windows = {"main"},
                               .webviews = {"v"},
                               .permissions = {{"core:default", {}},
                                               {"fs:home",
                                                {.allow = std::vector<Value>{Value(1)},
                                                 .deny = std::vector<Value>{Value("x")}}}},
                               .platforms = std::vector<Target>{Target::MacOs}}));

  // "name" and "permissions" are the only required members, as the error cases below confirm.
  const auto bare = read_capability_file(R"({"name": "c", "permissions": []})");
  ASSERT_TRUE(bare.has_value()) << bare.error().message();
  // local defaults to true. remote_urls and platforms stay nullopt, which tells "not given" apart
  // from an empty list.
  EXPECT_TRUE(bare->local);
  EXPECT_FALSE(bare->remote_urls.has_value());
  EXPECT_FALSE(bare->platforms.has_value());
  EXPECT_TRUE(bare->windows.empty() && bare->webviews.empty() && bare->description.empty());
}

TEST(ReadCapabilityFile, NamesTheFaultyMember) {
  const std::vector<Case> cases = {
      {R"({"permissions": []})", R"(document: missing member "name")"},
      {R"({"name": "c"})", R"(document: missing member "permissions")"},
      {R"({"name": "c", "local": "yes", "permissions": []})",
       "local: expected a boolean, found string"},
      {R"({"name": "c", "permissions": [1]})",
       "permissions[0]: expected a string or an object, found number"},
      {R"({"name": "c", "permissions": [{"allow": []}]})",
       R"(permissions[0]: missing member "identifier")"},
      {R"({"name": "c", "permissions": [{"identifier": "x", "scope": {}}]})",
       R"(permissions[0].scope: unknown member, expected one of "identifier", "allow", "deny")"},
      {R"({"name": "c", "window": ["main"], "permissions": []})",
       R"(window: unknown member, expected one of "name", "description", "local", "remote", "windows", "webviews", "permissions", "platforms")"},
  };
  for (const auto& c : cases) {
    const auto capability = read_capability_file(c.text);
    // The capability text is streamed so the failing case can be identified.
    ASSERT_FALSE(capability.has_value()) << c.text;
    EXPECT_EQ(capability.error().message(), c.message);
  }
}

}  // namespace
}  // namespace arvel::acl
