#include <gtest/gtest.h>

#include <string>

#include "utils/acl/remote_url_pattern.h"
#include "utils/acl/url_pattern.h"
#include "utils/url.h"

namespace arvel::acl {
namespace {

struct MatchCase {
  std::string pattern;
  std::string url;
  bool matches;
};

class UrlPatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(UrlPatternMatch, MatchesTheWholeUrl) {
  const MatchCase& c = GetParam();
  const auto url = Url::parse(c.url);
  ASSERT_TRUE(url.has_value()) << c.url;
  const RemoteUrlPattern pattern(c.pattern);
  ASSERT_TRUE(pattern.is_valid()) << c.pattern;
  EXPECT_EQ(pattern.test(*url), c.matches) << c.pattern << " against " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlPatternMatch,
    testing::Values(
        // Host wildcard: any subdomain, any path, search and hash; only the default port.
        MatchCase{"https://*.example.com", "https://a.example.com/x?y=1#z", true},
        MatchCase{"https://*.example.com", "https://a.b.example.com/", true},
        MatchCase{"https://*.example.com", "https://example.com/", false},
        MatchCase{"https://*.example.com", "http://a.example.com/", false},
        MatchCase{"https://*.example.com", "https://a.example.com:8443/", false},
        MatchCase{"https://*.example.com", "https://a.example.com:443/", true},
        MatchCase{"https://*.example.com", "https://a.example.com.evil.net/", false},
        // Path wildcard after a segment.
        MatchCase{"https://a.com/api/*", "https://a.com/api/users/1", true},
        MatchCase{"https://a.com/api/*", "https://a.com/api/", true},
        MatchCase{"https://a.com/api/*", "https://a.com/api", false},
        MatchCase{"https://a.com/api/*", "https://a.com/apix", false},
        MatchCase{"https://a.com/api/*", "https://b.com/api/x", false},
        // Port wildcard, including no port at all.
        MatchCase{"http://localhost:*", "http://localhost:1420/", true},
        MatchCase{"http://localhost:*", "http://localhost/", true},
        MatchCase{"http://localhost:*", "http://127.0.0.1:1420/", false},
        MatchCase{"http://localhost:1420", "http://localhost:1420/index.html", true},
        MatchCase{"http://localhost:1420", "http://localhost:1421/", false},
        MatchCase{"https://a.com:443/", "https://a.com/", true},
        // A path given exactly matches only that path.
        MatchCase{"https://a.com/", "https://a.com/", true},
        MatchCase{"https://a.com/", "https://a.com/x", false},
        // Named groups: one segment; a regexp narrows it; "?" makes it optional.
        MatchCase{"https://a.com/users/:id", "https://a.com/users/42", true},
        MatchCase{"https://a.com/users/:id", "https://a.com/users/42/posts", false},
        MatchCase{"https://a.com/users/:id", "https://a.com/users/", false},
        MatchCase{"https://a.com/users/:id(\\d+)", "https://a.com/users/42", true},
        MatchCase{"https://a.com/users/:id(\\d+)", "https://a.com/users/abc", false},
        MatchCase{"https://a.com/files/:name?", "https://a.com/files", true},
        MatchCase{"https://a.com/files/:name?", "https://a.com/files/a.txt", true},
        MatchCase{"https://a.com/:path+", "https://a.com/a/b/c", true},
        MatchCase{"https://a.com/:path+", "https://a.com/", false},
        MatchCase{"https://a.com/{index.html}?", "https://a.com/", true},
        MatchCase{"https://a.com/{index.html}?", "https://a.com/index.html", true},
        MatchCase{"https://(a|b).com/*", "https://b.com/x", true},
        MatchCase{"https://(a|b).com/*", "https://c.com/x", false},
        // Any protocol.
        MatchCase{"*://a.com/*", "http://a.com/x", true},
        MatchCase{"*://a.com/*", "wss://a.com/x", true},
        // Search and hash given: the rest must be exact.
        MatchCase{"https://a.com/x?q=1", "https://a.com/x?q=1", true},
        MatchCase{"https://a.com/x?q=1", "https://a.com/x?q=2", false},
        MatchCase{"https://a.com/x?q=1", "https://a.com/x", false},
        MatchCase{"https://a.com/#top", "https://a.com/#top", true},
        MatchCase{"https://a.com/#top", "https://a.com/?a#top", false},
        // Fixed texts are canonicalised like URLs: lower-case host and protocol, encoded path.
        MatchCase{"HTTPS://A.COM/a b", "https://a.com/a%20b", true},
        // User name and password: any unless given.
        MatchCase{"https://a.com/*", "https://u:p@a.com/x", true},
        MatchCase{"https://bob@a.com/*", "https://bob@a.com/x", true},
        MatchCase{"https://bob@a.com/*", "https://eve@a.com/x", false},
        // A custom scheme: opaque path, no "/" segments.
        MatchCase{"arvel://localhost", "arvel://localhost/index.html", true},
        MatchCase{"arvel://localhost", "arvel://other/index.html", false}));

// Patterns that do not compile: the value still exists (the resolver keeps its source) but
// matches nothing.
TEST(UrlPatternErrors, PatternThatDoesNotCompileMatchesNothing) {
  const auto url = Url::parse("https://a.com/x");
  ASSERT_TRUE(url.has_value());
  for (const char* source : {
           "/x",                     // no protocol and no base URL
           "https://a.com/:id/:id",  // duplicate group name
           "https://a.com/(x",       // unclosed regexp group
           "https://a.com/([a-)",    // regexp that does not compile
           "https://a.com:99999/x",  // port out of range
           "ht tp://a.com/x",        // invalid protocol
           "https://a.com/{x",       // unclosed group
           "https://a.com/(a\\1)",   // back-reference
       }) {
    const RemoteUrlPattern pattern(source);
    EXPECT_FALSE(pattern.is_valid()) << source;
    EXPECT_FALSE(pattern.test(*url)) << source;
    EXPECT_FALSE(UrlPattern::compile(source).has_value()) << source;
  }
}

TEST(UrlPatternLimits, LongUrlsMatchWithoutExhaustingTheStack) {
  std::string path;
  for (int i = 0; i < 100'000; ++i) path += "/a";
  const auto url = Url::parse("https://a.com" + path + "?" + std::string(200'000, 'q'));
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(RemoteUrlPattern("https://a.com/*").test(*url));
  EXPECT_TRUE(RemoteUrlPattern("https://a.com/:segments+").test(*url));
  EXPECT_FALSE(RemoteUrlPattern("https://a.com/:segment").test(*url));
}

}  // namespace
}  // namespace arvel::acl
