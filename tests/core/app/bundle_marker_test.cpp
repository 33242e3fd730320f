/*
 * Checks how the marker a packager writes into the executable maps to a bundle type name. Only the
 * exact upper-case known markers map, and everything else reports "app". An unstamped build
 * carries "UNK".
 */
#include "core/app/bundle_marker.h"

#include <gtest/gtest.h>

namespace arvel {
namespace {

TEST(BundleMarker, NamesTheBundleType) {
  const std::pair<const char*, const char*> cases[] = {
      {"DEB", "deb"}, {"RPM", "rpm"}, {"APP", "appimage"}, {"MSI", "msi"}, {"NSS", "nsis"},
      {"UNK", "app"}, {"MSIX", "app"}, {"MS", "app"},     {"msi", "app"}, {"", "app"},
  };
  for (const auto& [marker, name] : cases) {
    EXPECT_EQ(config::bundle_type_name(bundle_type_from_marker(marker)), name) << marker;
  }
}

TEST(BundleMarker, AsBuiltNamesUnknownAndReportsApp) {
  EXPECT_EQ(std::string_view(__ARVEL_BUNDLE_TYPE.text, __ARVEL_BUNDLE_TYPE.length), "UNK");
  EXPECT_EQ(current_bundle_type(), config::BundleType::App);
}

}  // namespace
}  // namespace arvel
