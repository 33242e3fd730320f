#include "core/protocol/app_content_protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/protocol/captured_logs.h"
#include "tests/core/protocol/fake_assets.h"
#include "utils/assets/embedded_assets.h"

namespace arvel::protocol {
namespace {

using test::CapturedLogs;
using test::FakeAssets;
using test::text;
using ::testing::ElementsAre;
using ::testing::Pair;

// Only the URI is set; the other fields of the request keep their defaults.
platform::HttpRequest get(std::string uri) {
  platform::HttpRequest request;
  request.uri = std::move(uri);
  return request;
}

class AppContentProtocol : public ::testing::Test {
 protected:
  platform::HttpResponse serve(std::string uri,
                               const WebResourceRequestHandler* handler = nullptr) {
    return serve_app_content(get(std::move(uri)), m_assets, m_config, "arvel://localhost", handler);
  }

  // Assets are stored under paths with a leading slash, so "/about" can only be found through a
  // fallback name.
  FakeAssets m_assets{{{"/index.html", "<!DOCTYPE html><p>index</p>"},
                       {"/about.html", "<p>about</p>"},
                       {"/js/app.js", "console.log('app')"}}};
  config::Config m_config;
};

TEST(AppContentProtocolEmptyStore, AnswersEveryRequestWithAssetNotFound) {
  // An empty store is used for both the bare origin and "/". Both map to the index page, and with
  // nothing stored every fallback is tried in the logged order before a 500 is returned.
  const EmbeddedAssets empty;
  for (const char* uri : {"arvel://localhost", "arvel://localhost/"}) {
    const CapturedLogs logs;
    const auto response =
        serve_app_content(get(uri), empty, config::Config{}, "arvel://localhost", nullptr);
    EXPECT_EQ(response.status, 500) << uri;
    // An error answer sends Content-Type first and the origin second. A successful answer sends
    // them the other way round.
    EXPECT_THAT(response.headers,
                ElementsAre(Pair("Content-Type", "text/plain"),
                            Pair("Access-Control-Allow-Origin", "arvel://localhost")));
    EXPECT_EQ(text(response.body), "asset not found: index.html");
    EXPECT_THAT(logs.messages(log::Level::Debug),
                ElementsAre("Asset `index.html` not found; fallback to index.html.html",
                            "Asset `index.html` not found; fallback to index.html/index.html",
                            "Asset `index.html` not found; fallback to index.html"));
    EXPECT_THAT(logs.messages(log::Level::Error), ElementsAre("asset not found: index.html"));
  }
}

TEST_F(AppContentProtocol, TakesThePathFromTheUri) {
  const std::pair<const char*, const char*> cases[] = {
      {"arvel://localhost/js/app.js?v=2#top", "console.log('app')"},
      {"arvel://localhost/about#section", "<p>about</p>"},
      {"arvel://localhost/?page=about", "<!DOCTYPE html><p>index</p>"},
      // Any other address is the empty path, the index page.
      {"https://localhost/about.html", "<!DOCTYPE html><p>index</p>"},
      {"arvel://example.com/about.html", "<!DOCTYPE html><p>index</p>"},
  };
  for (const auto& [uri, body] : cases) {
    // Query and fragment are removed before lookup, "about" is found through its ".html" fallback,
    // and any other scheme or host serves the index page.
    const auto response = serve(uri);
    EXPECT_EQ(response.status, 200) << uri;
    EXPECT_EQ(text(response.body), body) << uri;
  }
}

TEST_F(AppContentProtocol, AnswersAFoundAssetWithItsTypeAndOrigin) {
  const auto script = serve("arvel://localhost/js/app.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_THAT(script.headers, ElementsAre(Pair("Access-Control-Allow-Origin", "arvel://localhost"),
                                          Pair("Content-Type", "text/javascript")));

  // The Content-Security-Policy is added after the content type, and here it is set on an HTML
  // page.
  m_config.app.security.csp = config::Csp{std::string("default-src 'self'")};
  const auto page = serve("arvel://localhost/about");
  EXPECT_THAT(page.headers, ElementsAre(Pair("Access-Control-Allow-Origin", "arvel://localhost"),
                                        Pair("Content-Type", "text/html"),
                                        Pair("Content-Security-Policy", "default-src 'self'")));
}

TEST_F(AppContentProtocol, SendsConfiguredHeadersInTheirOrderAndForms) {
  // The headers are sent in a fixed order, whatever order they were set in. A list is joined with
  // ", " and a map with "key value; ", as the expected pairs show.
  config::HeaderConfig headers;
  // Set in another order than they are sent.
  headers.arvel_custom_header = config::HeaderSource{
      std::map<std::string, std::string>{{"key1", "value1"}, {"key2", "value2"}}};
  headers.x_content_type_options = config::HeaderSource{std::string("nosniff")};
  headers.access_control_allow_methods =
      config::HeaderSource{std::vector<std::string>{"GET", "POST", "PUT"}};
  headers.cross_origin_opener_policy = config::HeaderSource{std::string("same-origin")};
  headers.access_control_allow_credentials = config::HeaderSource{std::string("true")};
  headers.timing_allow_origin = config::HeaderSource{std::vector<std::string>{"https://a.example"}};
  m_config.app.security.headers = headers;

  const auto response = serve("arvel://localhost/js/app.js");
  EXPECT_EQ(response.status, 200);
  EXPECT_THAT(response.headers,
              ElementsAre(Pair("Access-Control-Allow-Credentials", "true"),
                          Pair("Access-Control-Allow-Methods", "GET, POST, PUT"),
                          Pair("Cross-Origin-Opener-Policy", "same-origin"),
                          Pair("Timing-Allow-Origin", "https://a.example"),
                          Pair("X-Content-Type-Options", "nosniff"),
                          Pair("Arvel-Custom-Header", "key1 value1; key2 value2"),
                          Pair("Access-Control-Allow-Origin", "arvel://localhost"),
                          Pair("Content-Type", "text/javascript")));

  // A missing asset's answer carries none of them.
  const FakeAssets empty(FakeAssets::Files{});
  const auto missing =
      serve_app_content(get("arvel://localhost/x"), empty, m_config, "arvel://localhost", nullptr);
  EXPECT_EQ(missing.status, 500);
  // Only the two error headers are sent, because configured headers go only on a found asset.
  EXPECT_EQ(missing.headers.size(), 2u);
}

TEST_F(AppContentProtocol, HandlerMayChangeSuccessfulResponsesOnly) {
  int calls = 0;
  // The handler checks that it received the original request, then changes the status and adds a
  // header. Its changes appear in the returned response.
  const WebResourceRequestHandler handler = [&](const platform::HttpRequest& request,
                                                platform::HttpResponse& response) {
    ++calls;
    EXPECT_EQ(request.uri, "arvel://localhost/about");
    response.status = 203;
    response.headers.emplace_back("X-Seen", "yes");
  };
  const auto changed = serve("arvel://localhost/about", &handler);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(changed.status, 203);
  EXPECT_EQ(changed.header("X-Seen"), "yes");

  const FakeAssets empty(FakeAssets::Files{});
  // With the asset missing, the handler is not called again, and the origin passed in, here
  // "null", is echoed on the error answer.
  const auto missing =
      serve_app_content(get("arvel://localhost/about"), empty, m_config, "null", &handler);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.header("Access-Control-Allow-Origin"), "null");
}

TEST_F(AppContentProtocol, HeaderValueThatCannotBeSentIsAServerError) {
  int calls = 0;
  const WebResourceRequestHandler handler = [&](const auto&, auto&) { ++calls; };
  // One row puts a CR LF inside a configured header and the other puts a newline inside a CSP
  // source. Either value is refused before the handler runs, which is why `calls` stays at zero.
  const struct {
    const char* name;
    std::function<void(config::Config&)> set;
  } cases[] = {
      {"configured header",
       [](config::Config& c) {
         c.app.security.headers = config::HeaderConfig{};
         c.app.security.headers->timing_allow_origin =
             config::HeaderSource{std::string("a\r\nSet-Cookie: x=1")};
       }},
      {"page policy",
       [](config::Config& c) {
         c.app.security.csp = config::Csp{std::map<std::string, config::CspDirectiveSources>{
             {"default-src", {std::string("'self'\n")}}}};
       }},
  };
  for (const auto& c : cases) {
    config::Config config;
    c.set(config);
    const auto response = serve_app_content(get("arvel://localhost/about"), m_assets, config,
                                            "arvel://localhost", &handler);
    EXPECT_EQ(response.status, 500) << c.name;
    EXPECT_THAT(response.headers,
                ElementsAre(Pair("Content-Type", "text/plain"),
                            Pair("Access-Control-Allow-Origin", "arvel://localhost")))
        << c.name;
    EXPECT_EQ(text(response.body), "failed to parse header value") << c.name;
  }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace arvel::protocol
