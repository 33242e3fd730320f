/*
 * Tests Version::parse on plain, pre-release and build versions, the round trip through to_string,
 * and refusal of texts that break SemVer syntax.
 */
#include "utils/semver.h"

#include <gtest/gtest.h>

namespace arvel {
namespace {

TEST(Semver, ParsesPlainVersion) {
  auto v = Version::parse("0.1.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 0u);
  EXPECT_EQ(v->minor, 1u);
  EXPECT_EQ(v->patch, 0u);
  EXPECT_TRUE(v->pre.empty());
  EXPECT_TRUE(v->build.empty());
  EXPECT_EQ(v->to_string(), "0.1.0");
}

TEST(Semver, ParsesPreReleaseAndBuild) {
  auto v = Version::parse("1.20.3-alpha.1+build.007");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->pre, (std::vector<std::string>{"alpha", "1"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "007"}));  // leading zeros allowed in build
  EXPECT_EQ(v->to_string(), "1.20.3-alpha.1+build.007");
}

TEST(Semver, RefusesMalformedTexts) {
  // These are refused for missing or extra parts, leading zeros in numeric parts or numeric
  // pre-release identifiers, empty identifiers or suffixes, and characters other than letters,
  // digits and hyphen.
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01",
                           "1.2.3+", "1.2.3-a..b", "1.2.3-a_b", "-1.2.3"}) {
    EXPECT_FALSE(Version::parse(text)) << text;
  }
}

}  // namespace
}  // namespace arvel
