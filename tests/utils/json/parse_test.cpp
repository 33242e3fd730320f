// Parsing text that repeats a key: the repeat is kept where it stands, so that records report it,
// while everything else reads the document as `Value::parse` does.
#include "utils/json/parse.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "utils/config/window_config.h"
#include "utils/json/record.h"

namespace arvel::json {
namespace {

// The text of the exception `parse` throws, or "ok".
template <typename Parse>
std::string failure(Parse parse, const std::string& text) {
  try {
    (void)parse(text);
    return "ok";
  } catch (const Value::exception& e) {
    return e.what();
  }
}

TEST(ParseKeepingRepeatedKeys, ReadsWhatValueParseReadsAndFailsAlike) {
  for (const char* text :
       {R"({"a": [1, -2, 3.5, "x", true, null, {"b": {}}], "c": {"d": []}})", "[]", "7", "\"s\"",
        "", "{", "[1,]", "{\"a\" 1}", "1e999", "-1e999", "{} x", "\"\\ud800\"", "[1] // c",
        "{\"a\":1,}", "18446744073709551616", "-9223372036854775809"}) {
    SCOPED_TRACE(text);
    const std::string expected =
        failure([](const std::string& t) { return Value::parse(t); }, text);
    EXPECT_EQ(failure(parse_keeping_repeated_keys, text), expected);
    if (expected == "ok") {
      EXPECT_EQ(parse_keeping_repeated_keys(text), Value::parse(text));
    }
  }
}

TEST(ParseKeepingRepeatedKeys, KeepsARepeatInPlaceAndLookupsSeeTheLastValue) {
  const Value value = parse_keeping_repeated_keys(
      R"({"a": 1, "b": {"c": [1], "c": [2, {"d": 0, "d": 3}]}, "a": 4, "e": 5})");
  // Members in document order, the repeats included.
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a", "e"}));
  // Lookups by key see the last value, as with `Value::parse`.
  EXPECT_EQ(value.at("a"), 4);
  EXPECT_EQ(value.at("b").at("c").at(1).at("d"), 3);
  // Written out, each repeat stands where it was, with the last value; read back by a reader that
  // keeps the last value, the document is what `Value::parse` makes of the text.
  EXPECT_EQ(value.dump(),
            R"({"a":4,"b":{"c":[2,{"d":3,"d":3}],"c":[2,{"d":3,"d":3}]},"a":4,"e":5})");
  EXPECT_EQ(
      Value::parse(value.dump()),
      Value::parse(R"({"a": 1, "b": {"c": [1], "c": [2, {"d": 0, "d": 3}]}, "a": 4, "e": 5})"));
}

// A record reads a repeated key as it reads two forms of one key: a duplicate field, at the
// place where the repeat stands.
TEST(ParseKeepingRepeatedKeys, RecordsReportARepeatAsADuplicateField) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"width": 1, "width": 2})", "duplicate field `width`"},
      {R"({"min-width": 1, "min-width": 2})", "duplicate field `minWidth`"},
      {R"({"minWidth": 1, "min-width": 2, "minWidth": 3})", "duplicate field `minWidth`"},
      {R"({"width": 1, "width": 2, "bogus": 3})", "duplicate field `width`"},
      {R"({"bogus": 1, "width": 1, "width": 2})",
       "unknown field `bogus`, expected one of `label`, `create`, `url`, `user-agent`, "},
      {R"({"windowEffects": {"effects": [], "radius": 1, "radius": 2}})",
       "duplicate field `radius`"},
      {R"({"width": 1, "height": 2})", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto config = config::read_window_config(parse_keeping_repeated_keys(c.text));
    const std::string message = config ? "ok" : config.error().message();
    EXPECT_TRUE(message.starts_with(c.expected)) << message;
  }
}

}  // namespace
}  // namespace arvel::json
