/*
 * Table-driven check of classify_origin, which marks a page URL as local content or as a remote
 * origin. It decides from the configured base URL and a predicate that names the registered custom
 * schemes. For remote results the test also checks that the origin keeps the page URL exactly.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/ipc/request_origin.h"

namespace arvel {
namespace {

struct OriginCase {
  std::string url;
  std::string base;
  // std::less<> lets contains take the string_view from the predicate without building a string.
  std::set<std::string, std::less<>> custom_schemes;
  bool local;
};

class OriginClassification : public testing::TestWithParam<OriginCase> {};

TEST_P(OriginClassification, LocalByAppOriginBaseUrlOrCustomScheme) {
  const OriginCase& c = GetParam();
  const auto url = Url::parse(c.url);
  const auto base = Url::parse(c.base);
  ASSERT_TRUE(url && base) << c.url << " " << c.base;
  const RequestOrigin origin = classify_origin(
      *url, *base, [&](std::string_view scheme) { return c.custom_schemes.contains(scheme); });
  EXPECT_EQ(origin.is_local(), c.local) << c.url << " with base " << c.base;
  if (!c.local) {
    ASSERT_NE(origin.remote_url(), nullptr);
    EXPECT_EQ(origin.remote_url()->as_str(), url->as_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OriginClassification,
    testing::Values(
        // The app-content origin: scheme and domain decide, whatever the base, path or port.
        OriginCase{"arvel://localhost/index.html", "arvel://localhost", {}, true},
        OriginCase{"arvel://localhost:8080/", "http://localhost:1420", {}, true},
        OriginCase{"arvel://other/", "arvel://localhost", {}, false},
        // The development server is remote unless it is the configured base.
        OriginCase{"http://localhost:1420/", "arvel://localhost", {}, false},
        OriginCase{"http://localhost:1420/page?x#y", "http://localhost:1420", {}, true},
        OriginCase{"http://localhost:1421/", "http://localhost:1420", {}, false},
        OriginCase{"https://localhost:1420/", "http://localhost:1420", {}, false},
        OriginCase{"http://127.0.0.1:1420/", "http://localhost:1420", {}, false},
        OriginCase{"https://app.example.com/", "https://app.example.com:443/", {}, true},
        // Registered custom schemes are local, any host.
        OriginCase{"ipc://localhost/", "arvel://localhost", {"arvel", "ipc"}, true},
        OriginCase{"arvel://other/", "arvel://localhost", {"arvel", "ipc"}, true},
        OriginCase{"asset://x/", "arvel://localhost", {"arvel", "ipc"}, false},
        // Anything else is remote, with the page URL.
        OriginCase{"https://example.com/a", "arvel://localhost", {"arvel", "ipc"}, false}));

}  // namespace
}  // namespace arvel
