/*
 * Tests resolve_access_list on manifests and capabilities written inline as JSON, and the helpers
 * that build command keys and parse permission identifiers. The local helpers read each text with
 * the file readers and record a parse failure as a non-fatal test failure, so a broken fixture
 * reports its own message before the resolver's assertions run. The shared k_plugins manifests
 * link their sets to each other, in a cycle, by short and by full name. The tests check which
 * command keys end up allowed or denied, how many grants each key gets, which scopes are gathered,
 * and the exact text of each resolution error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/acl/access_list_resolver.h"
#include "utils/acl/command_key.h"
#include "utils/acl/data_file_reader.h"
#include "utils/acl/permission_id.h"

namespace arvel::acl {
namespace {

// A file that fails to parse is skipped after the failed EXPECT, so the resolver then runs with
// one manifest fewer.
Manifests manifests_of(const std::vector<std::string>& files) {
  Manifests manifests;
  for (const auto& file : files) {
    auto keyed = read_manifest_file(file);
    EXPECT_TRUE(keyed.has_value()) << file << ": " << keyed.error().message();
    if (keyed) manifests.emplace(keyed->key, std::move(keyed->manifest));
  }
  return manifests;
}

Capability capability_of(const std::string& file) {
  auto capability = read_capability_file(file);
  EXPECT_TRUE(capability.has_value()) << file << ": " << capability.error().message();
  // A failed read yields a default Capability so the test can go on after the EXPECT records the
  // fault.
  return capability.value_or(Capability{});
}

// Keys come out in CommandGrants' own iteration order, and the vector comparisons in these tests
// depend on that order.
std::vector<std::string> keys_of(const CommandGrants& grants) {
  std::vector<std::string> keys;
  for (const auto& [key, list] : grants) keys.push_back(key);
  return keys;
}

// Two plugins whose sets refer to each other by short and by full name, and an umbrella set.
const std::vector<std::string> k_plugins = {
    R"({"key": "core", "default": ["core:a:default", "core:b:default"]})",
    R"({"key": "core:a", "commands": ["x", "y", "z_z"],
        "default": ["allow-x", "both", "core:b:default"],
        "sets": [{"identifier": "both", "permissions": ["allow-y", "core:a:allow-x"]}]})",
    R"({"key": "core:b", "commands": ["w"], "default": ["allow-w", "core:a:default"]})",
    R"({"key": "fs", "commands": ["read"],
        "permissions": [
          {"identifier": "home", "commands": {"allow": ["read"]},
           "scope": {"allow": [{"path": "$HOME/**"}]}},
          {"identifier": "no-secrets", "scope": {"deny": ["$HOME/.ssh"]}},
          {"identifier": "only-windows", "commands": {"allow": ["format"]},
           "platforms": ["windows"]}]})",
};

// core:default leads to core:a:default and core:b:default. core:a:default names allow-x, the set
// "both" (which reaches allow-x again by full name) and core:b:default, whose default points back
// to core:a:default. The result is x, y and w; z_z is never referenced.
TEST(ResolveAccessList, ExpandsSetsOnceThroughShortFullAndCyclicReferences) {
  const auto list = resolve_access_list(
      manifests_of(k_plugins),
      {capability_of(R"({"name": "c", "windows": ["main"], "permissions": ["core:default"]})")},
      Target::MacOs);
  ASSERT_TRUE(list.has_value()) << list.error().message();
  EXPECT_EQ(keys_of(list->allowed_commands),
            (std::vector<std::string>{"plugin:a|x", "plugin:a|y", "plugin:b|w"}));
  // x is reached along three paths, yet gets one grant, because each permission is expanded once.
  for (const auto& [key, grants] : list->allowed_commands) EXPECT_EQ(grants.size(), 1u) << key;
  EXPECT_TRUE(list->denied_commands.empty());
  EXPECT_FALSE(list->has_app_acl);
}

// Capability "c" is local by default and also lists a remote URL, so it has two contexts and z_z
// gets two grants. Capability "d" turns local off and lists no remote, so it has no context.
TEST(ResolveAccessList, GivesOneGrantPerContextWithTheCapabilityLabels) {
  const auto list =
      resolve_access_list(manifests_of(k_plugins),
                          {capability_of(R"({"name": "c", "remote": ["https://*.example.com"],
                         "windows": ["main", "w-*"], "webviews": ["v?"],
                         "permissions": ["core:a:allow-z-z", "core:a:deny-x"]})"),
                           capability_of(R"({"name": "d", "local": false, "windows": ["*"],
                         "permissions": ["core:b:allow-w"]})")},
                          Target::MacOs);
  ASSERT_TRUE(list.has_value()) << list.error().message();
  // The capability without any context grants nothing.
  EXPECT_EQ(keys_of(list->allowed_commands), std::vector<std::string>{"plugin:a|z_z"});
  // core:a:deny-x puts x among the denied commands, not the allowed ones.
  EXPECT_EQ(keys_of(list->denied_commands), std::vector<std::string>{"plugin:a|x"});

  // The local grant comes first and the remote grant second. Both carry the capability's full
  // window and webview label patterns.
  const auto& grants = list->allowed_commands.at("plugin:a|z_z");
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_TRUE(grants[0].context.is_local());
  ASSERT_NE(grants[1].context.remote_pattern(), nullptr);
  EXPECT_EQ(grants[1].context.remote_pattern()->source(), "https://*.example.com");
  for (const auto& grant : grants) {
    ASSERT_EQ(grant.windows.size(), 2u);
    // The wildcard patterns "w-*" and "v?" match "w-7" and "v1".
    EXPECT_TRUE(grant.windows[1].matches("w-7"));
    ASSERT_EQ(grant.webviews.size(), 1u);
    EXPECT_TRUE(grant.webviews[0].matches("v1"));
    EXPECT_FALSE(grant.scope_key.has_value());
  }
}

// fs:home grants "read" with an allow scope, and the capability adds a deny value to it.
// fs:allow-read grants "read" bare. fs:no-secrets has no commands. fs:only-windows is limited to
// Windows.
TEST(ResolveAccessList, GathersCommandAndGlobalScopes) {
  const auto list = resolve_access_list(
      manifests_of(k_plugins), {capability_of(R"({"name": "c", "windows": ["main"], "permissions": [
           {"identifier": "fs:home", "deny": ["$HOME/private"]},
           "fs:allow-read",
           "fs:no-secrets",
           "fs:only-windows"]})")},
      Target::MacOs);
  ASSERT_TRUE(list.has_value()) << list.error().message();

  // Two grants of "read": the scoped one first, then the bare one.
  const auto& grants = list->allowed_commands.at("plugin:fs|read");
  ASSERT_EQ(grants.size(), 2u);
  ASSERT_TRUE(grants[0].scope_key.has_value());
  EXPECT_FALSE(grants[1].scope_key.has_value());
  EXPECT_EQ(list->command_scopes.size(), 1u);
  // scope_key indexes command_scopes. The permission's allow values and the capability's deny
  // values end up in the same scope.
  const auto& scope = list->command_scopes.at(*grants[0].scope_key);
  EXPECT_EQ(scope.allow, (std::vector<Value>{Value{{"path", "$HOME/**"}}}));
  EXPECT_EQ(scope.deny, std::vector<Value>{Value("$HOME/private")});

  // A permission without commands scopes its plugin as a whole.
  ASSERT_EQ(list->global_scopes.size(), 1u);
  // Global scopes are keyed by the manifest key "fs".
  EXPECT_EQ(list->global_scopes.at("fs").deny, std::vector<Value>{Value("$HOME/.ssh")});
  EXPECT_TRUE(list->global_scopes.at("fs").allow.empty());

  // Limited to another platform: not granted here.
  EXPECT_FALSE(list->allowed_commands.contains("plugin:fs|format"));
}

TEST(ResolveAccessList, KeysApplicationCommandsByBareName) {
  auto files = k_plugins;
  // A bare identifier such as "default" parses to the application manifest, and that manifest's
  // commands are keyed by their bare name with no plugin prefix.
  files.push_back(R"({"key": "__app-acl__", "commands": ["greet"], "default": ["allow-greet"]})");
  const auto list = resolve_access_list(
      manifests_of(files),
      {capability_of(R"({"name": "c", "windows": ["main"], "permissions": ["default"]})")},
      Target::MacOs);
  ASSERT_TRUE(list.has_value()) << list.error().message();
  EXPECT_EQ(keys_of(list->allowed_commands), std::vector<std::string>{"greet"});
  EXPECT_TRUE(list->has_app_acl);
}

// Capability "c" lists only linux and ios, so on MacOs it is dropped as a whole. Only "d"
// contributes.
TEST(ResolveAccessList, SkipsCapabilitiesOfOtherPlatforms) {
  const auto list = resolve_access_list(
      manifests_of(k_plugins),
      {capability_of(R"({"name": "c", "windows": ["main"], "platforms": ["linux", "ios"],
                         "permissions": ["core:a:allow-x"]})"),
       capability_of(R"({"name": "d", "windows": ["main"], "platforms": ["macos"],
                         "permissions": ["core:b:allow-w"]})")},
      Target::MacOs);
  ASSERT_TRUE(list.has_value()) << list.error().message();
  EXPECT_EQ(keys_of(list->allowed_commands), std::vector<std::string>{"plugin:b|w"});
}

TEST(ResolveAccessList, ReportsWhatCannotBeResolved) {
  // Both manifests read without error even though their defaults name an unknown permission and an
  // unknown manifest. These references fail only when a capability reaches them.
  const auto manifests = manifests_of({
      R"({"key": "core:a", "commands": ["x"], "default": ["allow-x", "allow-gone"]})",
      R"({"key": "core:b", "default": ["core:nowhere:default"]})",
  });
  struct Case {
    std::string capability;
    std::string message;
  };
  // A message names the capability and the reference that failed. When that reference was reached
  // through a set, it adds "referred to by" with the identifier the capability listed itself.
  // Label pattern errors wrap the pattern library's own message.
  const std::vector<Case> cases = {
      {R"({"name": "c", "permissions": ["core:a:allow-fly"]})",
       R"(capability "c": unknown permission "core:a:allow-fly")"},
      {R"({"name": "c", "permissions": ["core:a:default"]})",
       R"(capability "c": unknown permission "core:a:allow-gone", referred to by "core:a:default")"},
      {R"({"name": "c", "permissions": ["core:zz:allow-x"]})",
       R"(capability "c": unknown manifest "core:zz" of permission "core:zz:allow-x")"},
      {R"({"name": "c", "permissions": ["core:b:default"]})",
       R"(capability "c": unknown manifest "core:nowhere" of permission "core:nowhere:default", referred to by "core:b:default")"},
      {R"({"name": "c", "permissions": ["core:a:"]})",
       R"(capability "c": malformed permission identifier "core:a:")"},
      {R"({"name": "c", "windows": ["ma[in"], "permissions": []})",
       R"(capability "c": window label pattern "ma[in": Pattern syntax error near position 2: invalid range pattern)"},
      {R"({"name": "c", "remote": ["https://(unclosed"], "permissions": []})",
       R"(capability "c": remote URL pattern "https://(unclosed" is not a valid URL pattern)"},
  };
  for (const auto& c : cases) {
    const auto list = resolve_access_list(manifests, {capability_of(c.capability)}, Target::MacOs);
    ASSERT_FALSE(list.has_value()) << c.capability;
    EXPECT_EQ(list.error().message(), c.message);
  }

  // Two capabilities with the same name are rejected even when both grant nothing.
  const auto twice = resolve_access_list(manifests,
                                         {capability_of(R"({"name": "c", "permissions": []})"),
                                          capability_of(R"({"name": "c", "permissions": []})")},
                                         Target::MacOs);
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().message(), R"(capability "c" is defined twice)");
}

TEST(AclNaming, KeysAndIdentifiers) {
  // command_key takes the short plugin name. manifest_command_key drops a leading "core:", keeps
  // "log" as it is, and gives the bare name for the application manifest. Permission names replace
  // underscores with hyphens.
  EXPECT_EQ(command_key("window", "set_title"), "plugin:window|set_title");
  EXPECT_EQ(manifest_command_key("core:window", "title"), "plugin:window|title");
  EXPECT_EQ(manifest_command_key("log", "log"), "plugin:log|log");
  EXPECT_EQ(manifest_command_key(k_app_manifest_key, "greet"), "greet");
  EXPECT_EQ(allow_permission_name("start_dragging"), "allow-start-dragging");
  EXPECT_EQ(deny_permission_name("set_as_help_menu_for_nsapp"), "deny-set-as-help-menu-for-nsapp");

  struct Case {
    std::string text;
    std::optional<PermissionId> id;
  };
  // The text splits at its last colon into manifest key and name. Text with no colon belongs to
  // the application manifest. An empty text, an empty key before the colon or an empty name after
  // it parses to nullopt.
  const std::vector<Case> cases = {
      {"core:app:default", PermissionId{"core:app", "default"}},
      {"core:default", PermissionId{"core", "default"}},
      {"log:allow-log", PermissionId{"log", "allow-log"}},
      {"allow-greet", PermissionId{std::string(k_app_manifest_key), "allow-greet"}},
      {"", std::nullopt},
      {":default", std::nullopt},
      {"core:", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PermissionId::parse(c.text), c.id) << c.text;
  // full() joins the two parts back into the text they were parsed from.
  EXPECT_EQ(PermissionId::parse("core:app:default")->full(), "core:app:default");
}

}  // namespace
}  // namespace arvel::acl
