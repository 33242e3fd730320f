/*
 * Tests the CSP helpers. csp_map parses a policy text into a map from directive name to sources,
 * or passes a map policy through. csp_header writes such a map back as header text. apply_csp
 * replaces nonce tokens in an HTML string in place and returns the header with nonces and hashes
 * added to script-src and style-src. The builders below wrap text or lists into config types, and
 * nonces_in reads back the numbers written into the page so that expected headers can be built
 * from them.
 */
#include "core/protocol/csp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace arvel::protocol {
namespace {

using config::Csp;
using config::CspDirectiveSources;
using config::DisabledCspModificationKind;
using Sources = std::vector<std::string>;

Csp text_policy(std::string text) {
  return Csp{std::move(text)};
}

Csp map_policy(std::map<std::string, CspDirectiveSources> map) {
  return Csp{std::move(map)};
}

// A list keeps each source separate; an inline text is a single string that is written as is and
// extended by appending.
CspDirectiveSources list(Sources sources) {
  return CspDirectiveSources{std::move(sources)};
}
CspDirectiveSources inline_text(std::string text) {
  return CspDirectiveSources{std::move(text)};
}

// The decimal numbers that replaced the tokens, in order of appearance.
std::vector<std::string> nonces_in(const std::string& html) {
  // Static, so the pattern is compiled once; group 1 holds the digits, and a nonce only matches if
  // it is all digits.
  static const std::regex k_nonce("nonce=\"([0-9]+)\"");
  std::vector<std::string> found;
  for (std::sregex_iterator it(html.begin(), html.end(), k_nonce), end; it != end; ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

TEST(CspMap, SplitsAPolicyText) {
  const struct {
    const char* policy;
    CspMap expected;
  } cases[] = {
      {"default-src 'self'; img-src 'self' data:",
       {{"default-src", list({"'self'"})}, {"img-src", list({"'self'", "data:"})}}},
      // Parts are trimmed; a later directive of the same name replaces the earlier one.
      {"  script-src a ;\tscript-src b c  ", {{"script-src", list({"b", "c"})}}},
      // Only single blanks separate: two blanks leave an empty source between them.
      {"img-src  x", {{"img-src", list({"", "x"})}}},
      // A trailing ";" adds a directive with an empty name and no sources.
      {"default-src 'none';", {{"", list({})}, {"default-src", list({"'none'"})}}},
      {"upgrade-insecure-requests", {{"upgrade-insecure-requests", list({})}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csp_map(text_policy(c.policy)), c.expected) << c.policy;
  }
  // A map policy comes back unchanged, inline text included.
  const CspMap map = {{"a", list({"x"})}, {"b", inline_text("y z")}};
  EXPECT_EQ(csp_map(map_policy(map)), map);
}

TEST(CspHeader, WritesEachDirectiveWithItsSources) {
  // Each directive is its name, a blank, then its sources joined by blanks, and directives are
  // joined by "; ". Inline text keeps its double blank, and a directive with no sources keeps its
  // trailing blank.
  EXPECT_EQ(csp_header({{"default-src", list({"'self'", "data:"})},
                        {"img-src", inline_text("'self'  blob:")},
                        {"upgrade-insecure-requests", list({})}}),
            "default-src 'self' data:; img-src 'self'  blob:; upgrade-insecure-requests ");
  EXPECT_EQ(csp_header({}), "");
  // The map is ordered by name, so the empty-named directive from the trailing ";" comes first and
  // is written as a lone blank.
  EXPECT_EQ(csp_header(csp_map(text_policy("default-src 'none';"))), " ; default-src 'none'");
}

// Each token gets its own nonce, listed in the directive of its kind in order of appearance. The
// policy has neither script-src nor style-src, so each directive is created, starting with 'self'.
TEST(ApplyCsp, ReplacesEveryNonceTokenWithAFreshNonce) {
  std::string html =
      "<script nonce=\"__ARVEL_SCRIPT_NONCE__\"></script>"
      "<script nonce=\"__ARVEL_SCRIPT_NONCE__\"></script>"
      "<style nonce=\"__ARVEL_STYLE_NONCE__\"></style>";
  const std::string header =
      apply_csp(html, text_policy("default-src 'self'"), DisabledCspModificationKind{}, {});

  const auto nonces = nonces_in(html);
  ASSERT_EQ(nonces.size(), 3u) << html;
  EXPECT_NE(nonces[0], nonces[1]);
  // No token of either kind may remain in the page.
  EXPECT_EQ(html.find("__ARVEL_"), std::string::npos) << html;
  EXPECT_EQ(header, "default-src 'self'; script-src 'self' 'nonce-" + nonces[0] + "' 'nonce-" +
                        nonces[1] + "'; style-src 'self' 'nonce-" + nonces[2] + "'");
}

TEST(ApplyCsp, WithoutTokensOrHashesLeavesThePolicyAsWritten) {
  std::string html = "<p>no tokens</p>";
  // With nothing to add, the header is still rebuilt from the map, so directives come out sorted
  // by name.
  const std::string header =
      apply_csp(html, text_policy("style-src 'unsafe-inline'; default-src 'self'"), {}, {});
  EXPECT_EQ(html, "<p>no tokens</p>");
  // Only the directive order may change; no "script-src" appears.
  EXPECT_EQ(header, "default-src 'self'; style-src 'unsafe-inline'");
}

// 'self' is added only where it is missing, so neither directive gets a second one. Nonces come
// before hashes, and each hash goes only to the directive of its kind, keeping its order: s1 then
// s2 in script-src, t1 in style-src.
TEST(ApplyCsp, AddsSelfOnceThenNoncesThenHashesOfTheirKind) {
  const std::vector<CspHash> hashes = {CspHash::script("'sha256-s1'"),
                                       CspHash::style("'sha256-t1'"),
                                       CspHash::script("'sha256-s2'")};
  std::string html = "<script nonce=\"__ARVEL_SCRIPT_NONCE__\"></script>";
  const std::string header =
      apply_csp(html,
                map_policy({{"script-src", list({"https://cdn.example", "'self'"})},
                            {"style-src", inline_text("'self'")}}),
                {}, hashes);
  const auto nonces = nonces_in(html);
  ASSERT_EQ(nonces.size(), 1u);
  EXPECT_EQ(header, "script-src https://cdn.example 'self' 'nonce-" + nonces[0] +
                        "' 'sha256-s1' 'sha256-s2'; style-src 'self' 'sha256-t1'");
}

// Inline text is extended by a blank and the new source. style-src lacks 'self' and gains it;
// script-src already has it in the middle and only gains the hash.
TEST(ApplyCsp, InlineSourcesGainSourcesAfterABlank) {
  std::string html;
  const std::vector<CspHash> hashes = {CspHash::script("'sha256-s'"), CspHash::style("'sha256-t'")};
  const std::string header = apply_csp(
      html,
      map_policy({{"script-src", inline_text("https://a.example 'self' https://b.example")},
                  {"style-src", inline_text("https://a.example")}}),
      {}, hashes);
  EXPECT_EQ(header,
            "script-src https://a.example 'self' https://b.example 'sha256-s'; "
            "style-src https://a.example 'self' 'sha256-t'");
}

TEST(ApplyCsp, LeavesDirectivesThatMayNotBeModified) {
  const std::string page =
      "<script nonce=\"__ARVEL_SCRIPT_NONCE__\"></script><style nonce=\"__ARVEL_STYLE_NONCE__\">";
  const std::vector<CspHash> hashes = {CspHash::script("'sha256-s'"), CspHash::style("'sha256-t'")};

  std::string all_disabled = page;
  // The flag disables every directive: the page keeps both tokens and the header is the policy as
  // written, with the hashes unused.
  EXPECT_EQ(apply_csp(all_disabled, text_policy("default-src 'self'"),
                      DisabledCspModificationKind{true}, hashes),
            "default-src 'self'");
  EXPECT_EQ(all_disabled, page);

  std::string script_disabled = page;
  // Listing only script-src leaves the script token and adds nothing for scripts, while the style
  // token is replaced and style-src is created with its nonce and hash.
  const std::string header = apply_csp(script_disabled, text_policy("default-src 'self'"),
                                       DisabledCspModificationKind{Sources{"script-src"}}, hashes);
  const auto nonces = nonces_in(script_disabled);
  ASSERT_EQ(nonces.size(), 1u);
  EXPECT_THAT(script_disabled, ::testing::HasSubstr("__ARVEL_SCRIPT_NONCE__"));
  EXPECT_EQ(header, "default-src 'self'; style-src 'self' 'nonce-" + nonces[0] + "' 'sha256-t'");
}

}  // namespace
}  // namespace arvel::protocol
