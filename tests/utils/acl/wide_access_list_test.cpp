// A capability set using every member of the model, through the resolver program, the C++ it
// writes and the compiler: what the program carries equals the resolution of the files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utils/acl/acl_files.h"
#include "utils/acl/generated_access_list.h"

namespace arvel::acl {
namespace {

namespace fs = std::filesystem;

// Every scope value and schema the structures hold, as JSON text. Unlike `==` on values, the text
// tells 2.0 from 2 and -0.0 from 0.0, which a command decoding its scope tells apart too.
std::vector<std::string> value_texts(const Manifests& manifests, const ResolvedAccessList& list) {
  std::vector<std::string> texts;
  const auto add = [&](const std::vector<Value>& values) {
    for (const auto& value : values) texts.push_back(value.dump());
  };
  for (const auto& [key, manifest] : manifests) {
    for (const auto& [name, permission] : manifest.permissions) {
      add(permission.scope.allow.value_or(std::vector<Value>{}));
      add(permission.scope.deny.value_or(std::vector<Value>{}));
    }
    if (manifest.global_scope_schema) texts.push_back(manifest.global_scope_schema->dump());
  }
  for (const auto& [key, scope] : list.command_scopes) {
    add(scope.allow);
    add(scope.deny);
  }
  for (const auto& [plugin, scope] : list.global_scopes) {
    add(scope.allow);
    add(scope.deny);
  }
  return texts;
}

TEST(WideAccessList, CompiledTableEqualsResolvingTheFiles) {
  const fs::path wide = fs::path(ARVEL_ACL_FIXTURES) / "wide";
  auto files = testing::core_manifest_files();
  files.insert(files.end(), {wide / "fs.json", wide / "app.json"});
  const auto manifests = testing::read_manifests(files);
  auto resolved = resolve_access_list(
      manifests,
      {testing::read_capability(wide / "tools.json"), testing::read_capability(wide / "main.json")},
      k_build_target);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();

  const auto generated = generated_resolved_access_list();
  EXPECT_EQ(generated_manifests(), manifests);
  EXPECT_EQ(generated, *resolved);

  // The fixture reaches every part of the table, so the comparison above covers them all.
  EXPECT_TRUE(generated.has_app_acl);
  EXPECT_TRUE(generated.allowed_commands.contains("greet"));
  EXPECT_TRUE(generated.denied_commands.contains("farewell"));
  EXPECT_TRUE(generated.denied_commands.contains("plugin:fs|write_file"));
  EXPECT_FALSE(generated.command_scopes.empty());
  EXPECT_TRUE(generated.global_scopes.contains("fs"));
  const auto generated_fs = generated_manifests().at("fs");
  const auto& home = generated_fs.permissions.at("home");
  ASSERT_TRUE(home.description.has_value());
  EXPECT_EQ(home.description->find('\0'), home.description->size() - 5);
  const auto& grants = generated.allowed_commands.at("plugin:fs|read_file");
  ASSERT_EQ(grants.size(), 3u);
  EXPECT_EQ(grants[2].context.remote_pattern()->source(), "http://localhost:*");
}

TEST(WideAccessList, CompiledValuesKeepTheirExactNumberTypes) {
  const fs::path wide = fs::path(ARVEL_ACL_FIXTURES) / "wide";
  auto files = testing::core_manifest_files();
  files.insert(files.end(), {wide / "fs.json", wide / "app.json"});
  const auto manifests = testing::read_manifests(files);
  auto resolved = resolve_access_list(
      manifests,
      {testing::read_capability(wide / "tools.json"), testing::read_capability(wide / "main.json")},
      k_build_target);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();

  const auto expected = value_texts(manifests, *resolved);
  // Values that `==` takes for others: 2.0 for 2, -0.0 for 0.
  EXPECT_THAT(expected, ::testing::IsSupersetOf({"2.0", "-0.0"}));
  EXPECT_EQ(value_texts(generated_manifests(), generated_resolved_access_list()), expected);
}

}  // namespace
}  // namespace arvel::acl
