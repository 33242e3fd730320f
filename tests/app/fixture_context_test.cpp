// The fixture application (tests/app/fixture), built by arvel_add_application with a front-end
// folder, an explicit window icon, a package version, its own namespace and its own entry.
#include "fixture_app_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace arvel;

TEST(FixtureContext, CarriesItsConfigurationTextPackageAndIcons) {
  const Context context = generate_context_on_thread(arvel::testing::fixture::generate_context);
  const auto& config = context.config;

  // The configuration is compiled in byte for byte: quotes, backslashes and UTF-8 survive.
  EXPECT_EQ(config.product_name,
            "Fixture \"quoted\" \\ \xC3\x9Cn\xC3\xAF"
            "c\xC3\xB8"
            "d\xC3\xA9");
  EXPECT_EQ(config.identifier, "io.arvel.fixture");
  ASSERT_EQ(config.app.windows.size(), 1u);
  EXPECT_EQ(config.app.windows[0].title, "Fixture");
  EXPECT_EQ(config.app.security.csp, (config::Csp{std::string("default-src 'self'")}));
  EXPECT_EQ(config.plugins.at("fixture"), json::Value::parse(R"({"answer": 42})"));
  EXPECT_FALSE(config.app.tray_icon);

  // No version in the configuration: the package version given to the build stands in.
  EXPECT_EQ(config.version, std::nullopt);
  EXPECT_EQ(context.package_info.version.to_string(), "2.3.4-beta.1");
  EXPECT_EQ(context.package_info.name, *config.product_name);
  EXPECT_EQ(context.package_info.internal_name, "fixture_app");
  EXPECT_EQ(context.package_info.authors, "");
  EXPECT_EQ(context.package_info.description, "a \"fixture\"");

  // The explicit window icon; no tray icon, since the configuration names none.
  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->width(), 128u);
  EXPECT_EQ(context.default_window_icon->height(), 128u);
  EXPECT_FALSE(context.tray_icon);

  // Its own capability: two commands of the app plugin.
  EXPECT_EQ(context.runtime_authority.allowed_commands().size(), 2u);
  EXPECT_TRUE(context.runtime_authority.allowed_commands().contains("plugin:app|name"));
}

TEST(FixtureContext, ServesItsFrontEndFolder) {
  const Context context = arvel::testing::fixture::generate_context();
  std::ifstream file(std::string(ARVEL_FIXTURE_DIST) + "/index.html", std::ios::binary);
  std::stringstream on_disk;
  on_disk << file.rdbuf();
  const auto served = context.assets->get(AssetKey("index.html"));
  ASSERT_TRUE(served);
  EXPECT_EQ(std::string(served->begin(), served->end()), on_disk.str());
  EXPECT_EQ(context.assets->iter().size(), 1u);
  EXPECT_FALSE(context.assets->get(AssetKey("missing.html")));
}

TEST(FixtureContext, ItsOwnEntryRunsTheGeneratorTheBuildDefined) {
  FILE* pipe = popen(ARVEL_FIXTURE_PROGRAM, "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 256> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    out.append(buffer.data(), n);
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out,
            "Fixture \"quoted\" \\ \xC3\x9Cn\xC3\xAF"
            "c\xC3\xB8"
            "d\xC3\xA9 2.3.4-beta.1 1\n");
}

}  // namespace
