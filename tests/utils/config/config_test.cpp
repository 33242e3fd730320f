/*
 * Checks what a default-constructed Config holds and a few small helpers. Windows and plugins
 * start empty, most flags and optional settings start off, and the security pattern starts as
 * Brownfield. The bundle section carries fixed platform defaults. Each bundle type maps to a
 * lower-case name, CSP modification can be disabled wholly or per directive, and a FrontendDist
 * reports a URL only when it was built from one.
 */
#include "utils/config/config.h"

#include <gtest/gtest.h>

namespace arvel::config {
namespace {

TEST(Config, DefaultSections) {
  const Config config;
  EXPECT_TRUE(config.app.windows.empty());
  EXPECT_FALSE(config.app.tray_icon);
  EXPECT_FALSE(config.app.macos_private_api || config.app.with_global_arvel ||
               config.app.enable_gtk_app_id);
  EXPECT_TRUE(config.plugins.empty());

  const SecurityConfig& security = config.app.security;
  EXPECT_FALSE(security.csp);
  EXPECT_FALSE(security.dev_csp);
  EXPECT_FALSE(security.freeze_prototype);
  // The default is the boolean form holding false, which the next test shows still allows every
  // directive to be modified.
  EXPECT_EQ(security.dangerous_disable_asset_csp_modification, DisabledCspModificationKind{false});
  EXPECT_FALSE(security.asset_protocol.enable);
  EXPECT_TRUE(security.asset_protocol.scope.allow.empty());
  EXPECT_EQ(security.pattern.kind, PatternKind::Kind::Brownfield);
  EXPECT_TRUE(security.capabilities.empty());
  EXPECT_FALSE(security.headers);

  EXPECT_FALSE(config.build.dev_url);
  EXPECT_FALSE(config.build.frontend_dist);

  const BundleConfig& bundle = config.bundle;
  EXPECT_EQ(bundle.macos.minimum_system_version, "10.13");
  EXPECT_EQ(bundle.ios.minimum_system_version, "14.0");
  EXPECT_EQ(bundle.linux_config.rpm.release, "1");
  EXPECT_EQ(bundle.linux_config.rpm.epoch, 0u);
  // The DMG layout defaults put the app icon and the application folder at the same height, 170,
  // and 300 apart horizontally (480 - 180).
  EXPECT_EQ(bundle.macos.dmg.window_size, (DmgSize{660, 400}));
  EXPECT_EQ(bundle.macos.dmg.app_position, (DmgPoint{180, 170}));
  EXPECT_EQ(bundle.macos.dmg.application_folder_position, (DmgPoint{480, 170}));
  EXPECT_FALSE(bundle.copyright);
  EXPECT_FALSE(bundle.publisher);
}

TEST(Config, BundleTypeNames) {
  const std::pair<BundleType, const char*> names[] = {
      {BundleType::Deb, "deb"}, {BundleType::Rpm, "rpm"},   {BundleType::AppImage, "appimage"},
      {BundleType::Msi, "msi"}, {BundleType::Nsis, "nsis"}, {BundleType::App, "app"},
      {BundleType::Dmg, "dmg"}};
  // Each enumerator is checked against its exact lower-case name.
  for (const auto& [type, name] : names) EXPECT_EQ(bundle_type_name(type), name);
}

TEST(Config, CspModificationCanBeDisabledWhollyOrByDirective) {
  EXPECT_TRUE(DisabledCspModificationKind{false}.can_modify("script-src"));
  EXPECT_FALSE(DisabledCspModificationKind{true}.can_modify("script-src"));
  // The list form blocks modification only for the directives it names; any other directive may
  // still be modified.
  const DisabledCspModificationKind listed{std::vector<std::string>{"style-src"}};
  EXPECT_TRUE(listed.can_modify("script-src"));
  EXPECT_FALSE(listed.can_modify("style-src"));
}

TEST(Config, FrontendDistUrlForm) {
  const FrontendDist directory{std::filesystem::path("dist")};
  // A directory-form dist has no URL, so url() returns a null pointer rather than failing.
  EXPECT_EQ(directory.url(), nullptr);
  const FrontendDist url{*Url::parse("http://localhost:5173")};
  ASSERT_NE(url.url(), nullptr);
  // The stored URL is the parsed, normalised form, so the bare host gains a trailing slash.
  EXPECT_EQ(url.url()->as_str(), "http://localhost:5173/");
}

}  // namespace
}  // namespace arvel::config
