// A capability set using every member of the model, through the resolver program, the C++ it
// writes and the compiler: what the program carries equals the resolution of the files.

#include <gtest/gtest.h>

#include "tests/utils/acl/acl_files.h"
#include "utils/acl/generated_access_list.h"

namespace arvel::acl {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace arvel::acl
