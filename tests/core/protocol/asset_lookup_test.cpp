/*
 * Tests get_asset, which decodes a request path, trims it and asks the asset store for a chain of
 * keys until one hits. Each test uses a FakeAssets store, and where logging matters a CapturedLogs
 * sink, so the keys asked in order, the debug and error lines, the MIME type and the CSP header
 * can be checked against the result. The fixture's config has no CSP until the last test sets one.
 */
#include "core/protocol/asset_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/protocol/captured_logs.h"
#include "tests/core/protocol/fake_assets.h"

namespace arvel::protocol {
namespace {

using test::CapturedLogs;
using test::FakeAssets;
using test::text;
using ::testing::ElementsAre;

// Each test gets a fresh default config, which a test may change between calls to get_asset.
class AssetLookup : public ::testing::Test {
 protected:
  config::Config m_config;
};

TEST_F(AssetLookup, FallsBackInOrderAndLogsEachFallback) {
  // Each case lists the path, the store's files, the keys get_asset must ask in order, the body
  // served and the debug lines. The chain is the path, then path plus .html, then path/index.html,
  // then /index.html. For example, /settings/profile misses three times, logs three fallbacks and
  // serves index.html.
  const struct {
    const char* path;
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    std::string served;  // body of the asset served
    std::vector<std::string> debug;
  } cases[] = {
      {"/js/app.js", {{"/js/app.js", "js"}}, {"/js/app.js"}, "js", {}},
      {"/about",
       {{"/about.html", "about"}},
       {"/about", "/about.html"},
       "about",
       {"Asset `about` not found; fallback to about.html"}},
      {"/docs/",
       {{"/docs/index.html", "docs"}, {"/index.html", "index"}},
       {"/docs", "/docs.html", "/docs/index.html"},
       "docs",
       {"Asset `docs` not found; fallback to docs.html",
        "Asset `docs` not found; fallback to docs/index.html"}},
      {"/settings/profile",
       {{"/index.html", "index"}},
       {"/settings/profile", "/settings/profile.html", "/settings/profile/index.html",
        "/index.html"},
       "index",
       {"Asset `settings/profile` not found; fallback to settings/profile.html",
        "Asset `settings/profile` not found; fallback to settings/profile/index.html",
        "Asset `settings/profile` not found; fallback to index.html"}},
      // An empty path, or one that is only "/", is the index page.
      {"", {{"/index.html", "index"}}, {"/index.html"}, "index", {}},
      {"/", {{"/index.html", "index"}}, {"/index.html"}, "index", {}},
  };
  for (const auto& c : cases) {
    // The store and the log sink are rebuilt for each case so that recorded keys and log lines
    // never carry over; the trace tags failures with the path.
    SCOPED_TRACE(c.path);
    const CapturedLogs logs;
    const FakeAssets assets(c.files);
    const auto asset = get_asset(assets, m_config, c.path);
    ASSERT_TRUE(asset) << asset.error().message();
    EXPECT_EQ(text(asset->bytes), c.served);
    // The whole list is compared, so this checks that lookup stops at the first hit: /docs/ never
    // asks for /index.html although the store holds it.
    EXPECT_EQ(assets.asked, c.asked);
    EXPECT_EQ(logs.messages(log::Level::Debug), c.debug);
  }
}

// When every key misses, get_asset fails with AssetNotFound and logs the same message at error
// level. The path "/" becomes index.html before the chain runs, so the message names that decoded
// path, not the request.
TEST_F(AssetLookup, MissingAssetIsAnErrorNamingTheDecodedPath) {
  const CapturedLogs logs;
  const FakeAssets assets(FakeAssets::Files{{"/other.html", "x"}});
  const auto asset = get_asset(assets, m_config, "/");
  ASSERT_FALSE(asset);
  ASSERT_TRUE(asset.error().is<error::AssetNotFound>());
  EXPECT_EQ(asset.error().message(), "asset not found: index.html");
  // "index.html" is tried twice: as the path and as the last fallback.
  EXPECT_THAT(assets.asked, ElementsAre("/index.html", "/index.html.html", "/index.html/index.html",
                                        "/index.html"));
  EXPECT_THAT(logs.messages(log::Level::Error), ElementsAre("asset not found: index.html"));

  // Decoding and trimming show in the message: /a%20b/c/ is reported as a b/c.
  const auto nested = get_asset(assets, m_config, "/a%20b/c/");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().message(), "asset not found: a b/c");
}

TEST_F(AssetLookup, DecodesThePathBeforeLookingItUp) {
  const FakeAssets assets(FakeAssets::Files{{"/a b.txt", "spaced"},
                                            {"/caf\xC3\xA9.txt", "utf-8"},
                                            {"/\xEF\xBF\xBD.txt", "replaced"},
                                            {"/100%zz.txt", "kept"},
                                            {"/x/", "slash"}});
  const std::pair<const char*, const char*> cases[] = {
      {"/a%20b.txt", "spaced"}, {"/caf%C3%A9.txt", "utf-8"},
      {"/%FF.txt", "replaced"},  // not UTF-8: U+FFFD
      {"/100%zz.txt", "kept"},   // not an escape
      {"//x//", "slash"},        // one leading and one trailing "/" go
  };
  for (const auto& [path, body] : cases) {
    const auto asset = get_asset(assets, m_config, path);
    ASSERT_TRUE(asset) << path << ": " << asset.error().message();
    EXPECT_EQ(text(asset->bytes), body) << path;
  }
}

// The type follows the requested path, not the key that matched: /data.json, served from
// /data.json.html, is application/json. No policy is configured, so no header is produced.
TEST_F(AssetLookup, TypesByTheRequestedPathNotTheMatchedKey) {
  const FakeAssets assets(
      FakeAssets::Files{{"/data.json.html", "[1, 2]"}, {"/about.html", "About us"}});
  const auto json = get_asset(assets, m_config, "/data.json");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->mime_type, "application/json");
  const auto about = get_asset(assets, m_config, "/about");
  ASSERT_TRUE(about);
  EXPECT_EQ(about->mime_type, "text/html");
  EXPECT_EQ(about->csp_header, std::nullopt);
}

TEST_F(AssetLookup, CompletesThePolicyOfHtmlPagesOnly) {
  const std::string page = "<script nonce=\"__ARVEL_SCRIPT_NONCE__\"></script>";
  // Hashes are registered for /about.html only, and /app.js holds the nonce token as plain text.
  const FakeAssets assets(
      FakeAssets::Files{{"/about.html", page}, {"/app.js", "__ARVEL_SCRIPT_NONCE__"}},
      {{"/about.html", {CspHash::script("'sha256-abc'")}}});

  // Without a policy a page is served as stored.
  const auto plain = get_asset(assets, m_config, "/about");
  ASSERT_TRUE(plain);
  EXPECT_EQ(text(plain->bytes), page);
  EXPECT_EQ(plain->csp_header, std::nullopt);

  // With a policy set, the HTML page's token is replaced, the store is asked for hashes of the
  // matched key, and script-src gains 'self', a numeric nonce and the stored hash.
  m_config.app.security.csp = config::Csp{std::string("default-src 'self'")};
  const auto page_asset = get_asset(assets, m_config, "/about");
  ASSERT_TRUE(page_asset);
  const std::string body = text(page_asset->bytes);
  EXPECT_EQ(body.find("__ARVEL_SCRIPT_NONCE__"), std::string::npos) << body;
  // The hashes are those of the matched key.
  EXPECT_THAT(assets.hashes_asked, ElementsAre("/about.html"));
  ASSERT_TRUE(page_asset->csp_header);
  EXPECT_THAT(*page_asset->csp_header,
              ::testing::MatchesRegex("default-src 'self'; script-src 'self' 'nonce-[0-9]+' "
                                      "'sha256-abc'"));

  // Under the same policy the script keeps its token and gets no header.
  const auto script = get_asset(assets, m_config, "/app.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(text(script->bytes), "__ARVEL_SCRIPT_NONCE__");
  EXPECT_EQ(script->csp_header, std::nullopt);
  EXPECT_EQ(script->mime_type, "text/javascript");
}

}  // namespace
}  // namespace arvel::protocol
