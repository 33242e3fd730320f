#include "utils/assets/asset_key.h"

#include <gtest/gtest.h>

#include <string>

namespace arvel {
namespace {

TEST(AssetKey, PutsPathsUnderTheRootAndReplacesInvalidUtf8) {
  struct Case {
    std::string path;
    std::string key;
  };
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"./a", "/./a"},  // dot segments are kept
      {"a/../b", "/a/../b"},
      {"", "/"},
      {"//x", "//x"},
      {"caf\xC3\xA9/\xF0\x9F\x98\x80.js", "/caf\xC3\xA9/\xF0\x9F\x98\x80.js"},  // valid UTF-8 kept
      {"a\xFF"
       "b",
       "/a\xEF\xBF\xBD"
       "b"},
      {"a\xC3", "/a\xEF\xBF\xBD"},  // truncated two-byte sequence at the end
      {"\xE2\x82"
       "x",
       "/\xEF\xBF\xBD"
       "x"},                                      // truncated three-byte sequence: one U+FFFD
      {"\xC0\xAF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong form: each byte replaced
      {"\xED\xA0\x80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xF0\x9F\x98"
       "a",
       "/\xEF\xBF\xBD"
       "a"},  // truncated four-byte sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssetKey(c.path).str(), c.key) << "path " << c.path;
  }
}

TEST(AssetKey, ComparesAsText) {
  EXPECT_EQ(AssetKey("index.html"), AssetKey("/index.html"));
  EXPECT_NE(AssetKey("index.html"), AssetKey("/index.htm"));
  EXPECT_LT(AssetKey("/a"), AssetKey("/b"));
}

}  // namespace
}  // namespace arvel
