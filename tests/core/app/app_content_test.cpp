// The app-content protocol of a built application, served from a store generated at build time
// from tests/core/data/site, through the headless web view as a page would request it.
#include <gtest/gtest.h>

#include <regex>

#include "test_site_assets.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {
namespace {

using runtime::platform::HttpRequest;
using runtime::platform::HttpResponse;

// Builds an application whose asset store is the site generated from tests/core/data/site, so
// every request in these tests is answered from real files rather than an empty store.
class AppContentTest : public AppFixture {
 protected:
  void SetUp() override {
    Context context = test_context(std::make_unique<EmbeddedAssets>(arvel::testing::site_assets()));
    // The policy is set before build() so the built application carries it, and script-src already
    // holds 'self' so the nonce test can check that 'self' is not added a second time.
    context.config.app.security.csp = config::Csp{std::string("default-src 'self'; script-src 'self'")};
    build(std::move(context));
    // pump() runs the loop so the configured main window and its web view exist; native_webview()
    // in get() relies on that.
    pump();
  }

  // Sends the request the way a page would. A failed request records a non-fatal failure and
  // returns a default HttpResponse, so the caller's own checks still run against empty values
  // instead of stopping.
  HttpResponse get(const std::string& uri) {
    HttpRequest request;
    request.uri = uri;
    auto response = native_webview()->request(uri, request);
    EXPECT_TRUE(response) << response.error();
    return response ? *response : HttpResponse{};
  }

  static std::string body(const HttpResponse& response) {
    return {response.body.begin(), response.body.end()};
  }
};

TEST_F(AppContentTest, FallsBackToHtmlAndIndexPages) {
  // A path without an extension is resolved by the fallback chain to the matching .html page, and
  // the response still carries the HTML content type and the app's own origin for CORS.
  const auto about = get("arvel://localhost/about");
  EXPECT_EQ(about.status, 200);
  EXPECT_NE(body(about).find("About this site."), std::string::npos);
  EXPECT_EQ(about.header("Content-Type"), "text/html");
  EXPECT_EQ(about.header("Access-Control-Allow-Origin"), "arvel://localhost");

  const auto docs = get("arvel://localhost/docs/");
  EXPECT_EQ(docs.status, 200);
  EXPECT_NE(body(docs).find("Documentation."), std::string::npos);

  // The query and the fragment are dropped before the asset lookup, so this resolves to the same
  // about.html page.
  const auto query = get("arvel://localhost/about.html?lang=en#top");
  EXPECT_EQ(query.status, 200);
  EXPECT_NE(body(query).find("About this site."), std::string::npos);

  const auto missing = get("arvel://localhost/nothing.js");
  // A missing asset is a 500, not a 404, and the message names the key without its leading slash.
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(body(missing), "asset not found: nothing.js");
}

TEST_F(AppContentTest, EachScriptNonceTokenGetsAFreshNonceInTheBodyAndThePolicy) {
  const auto first = get("arvel://localhost/nonce.html");
  ASSERT_EQ(first.status, 200);
  // Captures only the digits of each nonce attribute in the served HTML.
  const std::regex nonce_attribute("nonce=\"([0-9]+)\"");
  std::vector<std::string> nonces;
  const std::string text = body(first);
  for (std::sregex_iterator it(text.begin(), text.end(), nonce_attribute), end; it != end; ++it) {
    nonces.push_back((*it)[1]);
  }
  // The page has two nonce tokens; each is replaced by its own value, so exactly two distinct
  // nonces must appear.
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  const std::string policy(*first.header("Content-Security-Policy"));
  // "'self'" was already there and is not added again; the nonces follow in order.
  EXPECT_NE(policy.find("script-src 'self' 'nonce-" + nonces[0] + "' 'nonce-" + nonces[1] + "'"),
            std::string::npos)
      << policy;
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;

  // Nonces are new on every response.
  const auto second = get("arvel://localhost/nonce.html");
  // The first response's nonce must not reappear in the next response for the same page.
  EXPECT_EQ(body(second).find(nonces[0]), std::string::npos);
}

}  // namespace
}  // namespace arvel::testing
