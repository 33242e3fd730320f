/*
 * Tests how a window's configured URL becomes what a web view loads. choose_webview_url resolves
 * an application path against a base URL or keeps an external URL, and refuses data URLs. base_url
 * picks that base from the frontend configuration, and window_origin reduces a URL to its origin
 * text.
 */
#include "core/protocol/webview_url.h"

#include <gtest/gtest.h>

namespace arvel::protocol {
namespace {

using config::WebviewUrl;

// Parses a URL literal that every test expects to be valid, and records a failure if it is not.
Url url(std::string_view text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

TEST(ChooseWebviewUrl, ResolvesApplicationPathsAndKeepsUrls) {
  // The two bases show that resolution is relative to the base's path: against dev_base, which
  // ends in /app/, about.html becomes /app/about.html.
  const Url app_base = url("arvel://localhost");
  const Url dev_base = url("http://localhost:3000/app/");
  const struct {
    WebviewUrl webview_url;
    const Url* base;
    const char* expected;
  } cases[] = {
      {WebviewUrl::app("index.html"), &app_base, "arvel://localhost"},
      {WebviewUrl::app("about.html"), &app_base, "arvel://localhost/about.html"},
      {WebviewUrl::app("/nested/page.html"), &app_base, "arvel://localhost/nested/page.html"},
      // Only the exact text "index.html" stands for the base; other forms are resolved.
      {WebviewUrl::app("./index.html"), &app_base, "arvel://localhost/index.html"},
      {WebviewUrl::app("index.html"), &dev_base, "http://localhost:3000/app/"},
      {WebviewUrl::app("about.html"), &dev_base, "http://localhost:3000/app/about.html"},
      {WebviewUrl::parse("https://example.com/x?y=1"), &app_base, "https://example.com/x?y=1"},
      {WebviewUrl::parse("custom://host/page"), &app_base, "custom://host/page"},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_webview_url(c.webview_url, *c.base);
    ASSERT_TRUE(chosen) << c.webview_url.to_string() << ": " << chosen.error().message();
    EXPECT_EQ(chosen->as_str(), c.expected) << c.webview_url.to_string();
  }
}

TEST(ChooseWebviewUrl, RefusesDataUrls) {
  // An external data URL is refused with InvalidWebviewUrl and a fixed message.
  const auto custom =
      choose_webview_url(WebviewUrl::parse("data:text/html,hello"), url("arvel://localhost"));
  ASSERT_FALSE(custom);
  ASSERT_TRUE(custom.error().is<error::InvalidWebviewUrl>()) << custom.error().debug_string();
  EXPECT_EQ(custom.error().message(),
            "invalid window url: data URLs are not supported by this build");

  // The check applies to the resolved URL too, whatever kind the configured one was.
  const auto app = choose_webview_url(WebviewUrl::app("index.html"), url("data:text/plain,x"));
  ASSERT_FALSE(app);
  EXPECT_TRUE(app.error().is<error::InvalidWebviewUrl>());
}

TEST(ChooseWebviewUrl, UnresolvablePathIsInvalidUrl) {
  // //[::1 reads as a host with an unclosed IPv6 bracket, so resolution fails as InvalidUrl, not
  // InvalidWebviewUrl.
  const auto chosen = choose_webview_url(WebviewUrl::app("//[::1"), url("arvel://localhost"));
  ASSERT_FALSE(chosen);
  EXPECT_TRUE(chosen.error().is<error::InvalidUrl>()) << chosen.error().debug_string();
}

TEST(BaseUrl, IsTheFrontendUrlWhenConfiguredAsOne) {
  config::Config config;
  EXPECT_EQ(base_url(config).as_str(), "arvel://localhost");
  config.build.frontend_dist = config::FrontendDist{std::filesystem::path("../dist")};
  EXPECT_EQ(base_url(config).as_str(), "arvel://localhost");
  config.build.frontend_dist = config::FrontendDist{url("http://localhost:3000/")};
  EXPECT_EQ(base_url(config).as_str(), "http://localhost:3000/");
}

TEST(WindowOrigin, KeepsOnlyAnExplicitPort) {
  // Default ports, such as 443 for https and 80 for http, are dropped, hosts are lowercased, and
  // path and query are removed. Data, about and file URLs give the origin "null".
  const std::pair<const char*, const char*> cases[] = {
      {"arvel://localhost", "arvel://localhost"},
      {"arvel://localhost/about.html?x=1", "arvel://localhost"},
      {"http://localhost:3000/", "http://localhost:3000"},
      {"arvel://localhost:8080/x", "arvel://localhost:8080"},
      {"https://Example.COM:443/page", "https://example.com"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"data:text/html,hello", "null"},
      {"about:blank", "null"},
      {"file:///tmp/index.html", "null"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(window_origin(url(text)), expected) << text;
  }
}

}  // namespace
}  // namespace arvel::protocol
