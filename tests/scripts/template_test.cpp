/*
 * Checks `Template`: a value placeholder becomes a JSON.parse call on the value's JSON text in a
 * single-quoted JavaScript literal, a raw placeholder gets its text as given, placeholders with no
 * matching field stay as they are, and inserted text is not searched again. Freezing adds a
 * reviver, and a value that cannot be serialized yields an error rather than an exception.
 */
#include "core/scripts/template.h"

#include <string>

#include <gtest/gtest.h>

namespace arvel::scripts {
namespace {

using nlohmann::json;

TEST(TemplateTest, ValueFieldsBecomeJsonParseExpressions) {
  struct Case {
    json value;
    std::string expected;
  };
  const Case cases[] = {
      {"macos", R"(JSON.parse('"macos"'))"},
      {"it's", R"(JSON.parse('"it\'s"'))"},
      {"a\\b", R"(JSON.parse('"a\\\\b"'))"},  // the JSON escape's backslash is doubled again
      {"say \"hi\"", R"(JSON.parse('"say \\"hi\\""'))"},
      {json{{"pattern", "brownfield"}}, R"(JSON.parse('{"pattern":"brownfield"}'))"},
      {3, "JSON.parse('3')"},
      {nullptr, "JSON.parse('null')"},
  };
  for (const Case& c : cases) {
    auto rendered = Template("x = __TEMPLATE_v__;").value("v", c.value).render();
    ASSERT_TRUE(rendered) << rendered.error();
    EXPECT_EQ(*rendered, "x = " + c.expected + ";") << c.value.dump();
  }
}

TEST(TemplateTest, FreezingAddsTheReviver) {
  auto rendered = Template("__TEMPLATE_v__").value("v", json{{"a", 1}}).render({.freeze = true});
  ASSERT_TRUE(rendered);
  // The reviver freezes every value JSON.parse builds, the nested ones included.
  EXPECT_EQ(*rendered, R"(JSON.parse('{"a":1}',(_,v)=>Object.freeze(v)))");
}

TEST(TemplateTest, FieldsFillEveryOccurrenceAndNothingElse) {
  auto rendered = Template("__RAW_a__ __TEMPLATE_b__ __RAW_a__ __RAW_b__ __RAW_unknown__")
                      .raw("a", "it's \\ raw")
                      .value("b", "B")
                      .value("absent", "never written")
                      .render();
  ASSERT_TRUE(rendered);
  // A raw placeholder and a value placeholder of the same name are different placeholders.
  EXPECT_EQ(*rendered, "it's \\ raw JSON.parse('\"B\"') it's \\ raw __RAW_b__ __RAW_unknown__");
}

TEST(TemplateTest, InsertedTextIsNotSearchedAgain) {
  auto rendered = Template("[__RAW_first__|__RAW_second__]")
                      .raw("first", "__RAW_second__")
                      .raw("second", "2")
                      .render();
  ASSERT_TRUE(rendered);
  // The text inserted for the first placeholder is kept literally, even though it matches the
  // second placeholder's name.
  EXPECT_EQ(*rendered, "[__RAW_second__|2]");
}

TEST(TemplateTest, ValueThatCannotBeSerializedIsAnError) {
  RenderResult rendered;
  EXPECT_NO_THROW(rendered = Template("__TEMPLATE_v__").value("v", "bad \xff byte").render());
  ASSERT_FALSE(rendered);
  EXPECT_NE(rendered.error().find("invalid UTF-8"), std::string::npos) << rendered.error();
  // 0xc3 starts a two-byte sequence that never ends, so the string cannot be encoded.
  EXPECT_FALSE(json_string_literal("\xc3"));
  EXPECT_EQ(json_string_literal("a\"b\\c").value(), R"("a\"b\\c")");
}

}  // namespace
}  // namespace arvel::scripts
