/*
 * Checks Glob matching. A pattern must match the whole text, case-sensitively. '*' spans any
 * characters, including '/' and ':', and '?' matches exactly one. [..] and [!..] are classes, and
 * a backslash escapes a special character. An unclosed class is refused when the pattern is
 * compiled.
 */
#include "utils/glob.h"

#include <gtest/gtest.h>

namespace arvel {
namespace {

TEST(Glob, MatchesWholeLabelsCaseSensitively) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},       {"main", "main2", false},   {"main", "Main", false},
      {"main", "xmain", false},     {"*", "", true},            {"*", "a/b:c", true},
      {"win-*", "win-1", true},     {"win-?", "win-12", false}, {"[abc]x", "bx", true},
      {"[!abc]x", "bx", false},     {"a/*", "a/b/c", true},     {"\\*", "*", true},
      {"\\*", "a", false},
  };
  for (const auto& c : cases) {
    auto glob = Glob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
  }
}

TEST(Glob, RefusesAnUnclosedClass) {
  // The reported position 2 is the zero-based index of the '[' that opens the unclosed class.
  auto glob = Glob::compile("ab[cd");
  ASSERT_FALSE(glob);
  EXPECT_EQ(glob.error().message(), "Pattern syntax error near position 2: invalid range pattern");
  // A ']' directly after '[' is taken literally, so "[]]" compiles as a one-character class.
  EXPECT_TRUE(Glob::compile("[]]"));
}

}  // namespace
}  // namespace arvel
