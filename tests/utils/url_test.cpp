/*
 * Tests Url::parse against WHATWG serialisation, the component accessors, the exact error messages
 * for inputs that are not absolute URLs, and join's resolution of references against a base. Each
 * case asserts that parsing succeeded or failed before it reads the serialised text or the
 * message.
 */
#include "utils/url.h"

#include <gtest/gtest.h>

namespace arvel {
namespace {

struct SerialisationCase {
  const char* input;
  const char* serialized;
};

TEST(Url, SerialisesByWhatwgRules) {
  const SerialisationCase cases[] = {
      {"HTTP://LocalHost:80", "http://localhost/"},
      {"https://example.com:443/a/../b?x=1#f", "https://example.com/b?x=1#f"},
      {"http://localhost:3000", "http://localhost:3000/"},
      {"arvel://localhost", "arvel://localhost"},
      {"ARVEL://localhost/index.html", "arvel://localhost/index.html"},
      {"  http://a.b/c\t ", "http://a.b/c"},
      {"ipc://localhost/plugin%3Awindow%7Ctitle", "ipc://localhost/plugin%3Awindow%7Ctitle"},
      {"about:blank", "about:blank"},
      {"arvel://localhost/a b/caf\xc3\xa9.html?q=<x>", "arvel://localhost/a%20b/caf%C3%A9.html?q=%3Cx%3E"},
      {"data:text/html,<h1>x</h1>", "data:text/html,%3Ch1%3Ex%3C/h1%3E"},
      // Without a host, a path that begins with "//" must not read back as an authority.
      {"htt0:/..//a/../bc", "htt0:/.//bc"},
      {"foo:/.//x", "foo:/.//x"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url) << c.input << ": " << url.error().message();
    EXPECT_EQ(url->as_str(), c.serialized) << c.input;
  }
}

TEST(Url, Components) {
  auto url = Url::parse("http://Example.com:8080/a/b?q=1#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_EQ(url->host_str(), "example.com");
  EXPECT_EQ(url->domain(), "example.com");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->path(), "/a/b");
  EXPECT_EQ(url->query(), "q=1");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_EQ(url->origin_str(), "http://example.com:8080");

  // An IP address host has no domain. With no port written, port() is empty while
  // port_or_known_default() falls back to 80 for http.
  auto ip = Url::parse("http://127.0.0.1/");
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->domain(), std::nullopt);
  EXPECT_EQ(ip->port(), std::nullopt);
  EXPECT_EQ(ip->port_or_known_default(), 80);

  auto app = Url::parse("arvel://localhost");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->path(), "");
  EXPECT_EQ(app->domain(), "localhost");

  // The "/." that keeps a host-less "//" path from reading as an authority is not in the path,
  // and the text parses back to the same URL.
  auto hostless = Url::parse("foo:/..//x");
  ASSERT_TRUE(hostless);
  EXPECT_FALSE(hostless->has_host());
  EXPECT_EQ(hostless->path(), "//x");
  auto again = Url::parse(hostless->as_str());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *hostless);
  EXPECT_FALSE(again->has_host());
}

TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
  // A bare path or empty text has no scheme, so it counts as relative, and 99999 is beyond the
  // 16-bit port range.
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "relative URL without a base"},
      {"/index.html", "relative URL without a base"},
      {"", "relative URL without a base"},
      {"http://", "empty host"},
      {"http://host:99999/", "invalid port number"},
      {"http://host:abc/", "invalid port number"},
  };
  for (const auto& [input, message] : cases) {
    auto url = Url::parse(input);
    ASSERT_FALSE(url) << input;
    EXPECT_EQ(url.error().message(), message) << input;
  }
}

TEST(Url, JoinsReferences) {
  auto base = Url::parse("arvel://localhost/dir/page.html");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->join("other.js")->as_str(), "arvel://localhost/dir/other.js");
  EXPECT_EQ(base->join("/root.css")->as_str(), "arvel://localhost/root.css");
  EXPECT_EQ(base->join("https://x.org")->as_str(), "https://x.org/");
  // Relative references resolve against the base directory /dir/, and the space and non-ASCII
  // bytes are percent-encoded as %20 and %C3%A9.
  EXPECT_EQ(base->join("caf\xc3\xa9 menu.html")->as_str(), "arvel://localhost/dir/caf%C3%A9%20menu.html");
}

}  // namespace
}  // namespace arvel
