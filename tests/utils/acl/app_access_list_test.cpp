// The access list compiled into the application: its capability resolved against the framework's
// manifests at build time.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/utils/acl/acl_files.h"
#include "utils/acl/command_key.h"
#include "utils/acl/generated_access_list.h"

namespace arvel::acl {
namespace {

// The contract: every command the application's pages may call, and nothing else.
const std::set<std::string> k_expected_allowed = {
    // app (7)
    "plugin:app|arvel_version",
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|version",
    // event (4)
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // image (5)
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // menu (22)
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // path (8)
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // resources (1)
    "plugin:resources|close",
    // tray (11)
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // webview (4)
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window (26)
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
};

TEST(AppAccessList, GrantsExactlyTheContractCommands) {
  const auto list = generated_resolved_access_list();
  std::set<std::string> keys;
  for (const auto& [key, grants] : list.allowed_commands) keys.insert(key);
  EXPECT_EQ(k_expected_allowed.size(), 88u);
  EXPECT_EQ(keys, k_expected_allowed);
  EXPECT_TRUE(list.denied_commands.empty());
  EXPECT_TRUE(list.command_scopes.empty());
  EXPECT_TRUE(list.global_scopes.empty());
  EXPECT_FALSE(list.has_app_acl);

  for (const auto* refused : {"plugin:log|log", "plugin:window|set_title", "plugin:app|app_show",
                              "plugin:app|set_app_theme", "plugin:webview|create_webview_window",
                              "plugin:window|start_dragging", "plugin:app|app_hide"}) {
    EXPECT_FALSE(list.allowed_commands.contains(refused)) << refused;
  }
}

TEST(AppAccessList, EveryGrantIsLocalContentOfTheMainWindow) {
  for (const auto& [key, grants] : generated_resolved_access_list().allowed_commands) {
    ASSERT_EQ(grants.size(), 1u) << key;
    const auto& grant = grants.front();
    EXPECT_TRUE(grant.context.is_local()) << key;
    ASSERT_EQ(grant.windows.size(), 1u) << key;
    EXPECT_EQ(grant.windows.front().as_str(), "main") << key;
    EXPECT_TRUE(grant.windows.front().matches("main"));
    EXPECT_FALSE(grant.windows.front().matches("main2"));
    EXPECT_FALSE(grant.windows.front().matches("Main"));
    EXPECT_TRUE(grant.webviews.empty()) << key;
    EXPECT_FALSE(grant.scope_key.has_value()) << key;
  }
}

TEST(AppAccessList, CarriesTheElevenManifests) {
  const auto manifests = generated_manifests();
  const std::vector<std::pair<std::string, std::size_t>> command_counts = {
      {"core", 0},           {"core:app", 14},  {"core:event", 4},
      {"core:image", 5},     {"core:menu", 22}, {"core:path", 8},
      {"core:resources", 1}, {"core:tray", 11}, {"core:webview", 18},
      {"core:window", 76},   {"log", 1},
  };
  ASSERT_EQ(manifests.size(), command_counts.size());
  for (const auto& [key, commands] : command_counts) {
    const auto found = manifests.find(key);
    ASSERT_NE(found, manifests.end()) << key;
    const auto& manifest = found->second;
    // Two permissions per command, and nothing else.
    EXPECT_EQ(manifest.permissions.size(), 2 * commands) << key;
    EXPECT_TRUE(manifest.permission_sets.empty()) << key;
    EXPECT_FALSE(manifest.global_scope_schema.has_value()) << key;
    ASSERT_TRUE(manifest.default_permission.has_value()) << key;
    EXPECT_EQ(manifest.default_permission->identifier, "default");
    EXPECT_EQ(manifest.default_permission->description, "");
    if (key == "core") continue;
    for (const auto& reference : manifest.default_permission->permissions) {
      EXPECT_TRUE(reference.starts_with("allow-")) << key << " " << reference;
    }
  }

  EXPECT_EQ(manifests.at("core").default_permission->permissions,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(manifests.at("core:app").default_permission->permissions,
            (std::vector<std::string>{"allow-version", "allow-name", "allow-arvel-version",
                                      "allow-identifier", "allow-bundle-type",
                                      "allow-register-listener", "allow-remove-listener"}));
  EXPECT_EQ(manifests.at("log").default_permission->permissions,
            std::vector<std::string>{"allow-log"});
}

TEST(AppAccessList, DerivesBothPermissionsOfEachCommand) {
  const auto window = generated_manifests().at("core:window");
  const auto& allow = window.permissions.at("allow-start-dragging");
  EXPECT_EQ(allow.identifier, "allow-start-dragging");
  EXPECT_EQ(allow.commands, (Commands{.allow = {"start_dragging"}, .deny = {}}));
  EXPECT_EQ(window.permissions.at("deny-start-dragging").commands,
            (Commands{.allow = {}, .deny = {"start_dragging"}}));
  EXPECT_FALSE(allow.description || allow.version || allow.platforms);
  EXPECT_TRUE(allow.scope.empty());
}

// What the tool wrote and compiled equals what resolving the same files gives in process.
TEST(AppAccessList, CompiledTableEqualsResolvingTheFiles) {
  const auto manifests = testing::read_manifests(testing::core_manifest_files());
  auto resolved =
      resolve_access_list(manifests,
                          {testing::read_capability(std::filesystem::path(ARVEL_SOURCE_DIR) /
                                                    "app" / "capabilities" / "default.json")},
                          k_build_target);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
  EXPECT_EQ(*resolved, generated_resolved_access_list());
  EXPECT_EQ(manifests, generated_manifests());
}

}  // namespace
}  // namespace arvel::acl
