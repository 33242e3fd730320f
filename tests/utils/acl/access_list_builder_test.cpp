// The builder on tables written by hand, for what a generated source never holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "utils/acl/access_list_builder.h"

namespace arvel::acl {
namespace {

TEST(AccessListBuilder, AnInvalidLabelPatternStopsTheProgram) {
  // Judging by the expected message, the third string, "[main", is the label pattern that is
  // checked; its unclosed bracket is rejected.
  constexpr std::string_view strings[] = {"plugin:app|name", "main", "[main"};
  constexpr std::uint32_t indices[] = {1, 2, 0};
  constexpr CommandRow commands[] = {{k_no_index, {0, 2}, {0, 0}, false, 0}};
  constexpr GrantRow grants[] = {{0, {2, 1}}};
  const AccessListTables tables{.strings = strings,
                                .indices = indices,
                                .permission_sets = {},
                                .permissions = {},
                                .manifests = {},
                                .commands = commands,
                                .allowed_commands = grants,
                                .denied_commands = {},
                                .command_scopes = {},
                                .global_scopes = {},
                                .has_app_acl = false};
  // EXPECT_EXIT runs the build in a child process, so exit code 101 ends only the child. The
  // pattern must match standard error exactly, from start to end.
  EXPECT_EXIT((void)build_resolved_access_list(tables), ::testing::ExitedWithCode(101),
              "^invalid label pattern \"\\[main\": Pattern syntax error near position 0: "
              "invalid range pattern\n$");
}

}  // namespace
}  // namespace arvel::acl
