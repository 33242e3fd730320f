/*
 * Pins the exact error texts and values of the JSON decoding helpers. decode<T> covers scalars,
 * optionals, containers, paths and URLs. read_enum and read_unit_variant cover named variants, and
 * read_untagged covers ordered choices. read_struct covers records with alias forms, defaults and
 * unknown-key policies, and read_tagged covers externally tagged variants. Small wrappers turn
 * each reader's result into "ok" or its message, so one table can drive most checks.
 */
#include "utils/json/decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "utils/json/path.h"
#include "utils/url.h"

namespace arvel::json {
namespace {

// "ok" when decoding succeeds, the error's text otherwise.
template <typename T>
std::string decode_message(const Value& value) {
  auto result = decode<T>(value);
  return result ? "ok" : result.error().message();
}

enum class Fruit { Apple, Banana, Cherry };
// Names map to enumerators by position: index i names the i-th enumerator, so the order must
// follow the enum.
constexpr std::array<std::string_view, 3> k_fruits = {"apple", "banana", "cherry"};
enum class Side { Left, Right };
// These names are capitalised, which shows that matching is exact and case is kept in messages.
constexpr std::array<std::string_view, 2> k_sides = {"Left", "Right"};
// A single-variant enum produces the "expected `one`" form of the message rather than a list.
enum class Only { One };
constexpr std::array<std::string_view, 1> k_only = {"one"};

std::string fruit(const Value& value) {
  auto result = read_enum<Fruit>(value, k_fruits);
  return result ? "ok" : result.error().message();
}
std::string side(const Value& value) {
  auto result = read_enum<Side>(value, k_sides);
  return result ? "ok" : result.error().message();
}
std::string only(const Value& value) {
  auto result = read_enum<Only>(value, k_only);
  return result ? "ok" : result.error().message();
}
// An empty name list produces "there are no variants" instead of an expected list.
std::string no_variants(const Value& value) {
  auto result = read_unit_variant(value, {});
  return result ? "ok" : result.error().message();
}

// A choice between a flag and a count, in that order.
std::string flag_or_count(const Value& value) {
  using Choice = std::variant<bool, std::uint32_t>;
  // The decoders are tried in order and the first success wins. 7 fails as bool and succeeds as
  // u32, while -7 and "7" fail both.
  auto result = read_untagged<Choice>(value, "FlagOrCount", decode<bool>, decode<std::uint32_t>);
  return result ? "ok" : result.error().message();
}

// A record whose members the field list below binds by reference.
struct Sample {
  std::uint32_t count = 0;
  std::optional<std::string> name;
  bool flag = false;
};

std::string sample(const Value& value) {
  Sample out;
  // count is required. name may be absent because it is optional. The flag takes three spellings
  // and, through or_default, may be absent. A duplicate is reported under one fixed form, such as
  // longName or theFlag, whichever spellings collided.
  auto status = read_struct(value, {"Sample"},
                            {
                                {"count", out.count},
                                {{"long-name", "longName"}, out.name},
                                Field({"the-flag", "theFlag", "the_flag"}, out.flag).or_default(),
                            });
  return status ? "ok" : status.error().message();
}

// These three readers show the wording for one, two and zero expected fields.
std::string one_field(const Value& value) {
  std::uint32_t a = 0;
  auto status = read_struct(value, {"One"}, {{"a", a}});
  return status ? "ok" : status.error().message();
}
std::string two_fields(const Value& value) {
  std::optional<std::uint32_t> a, b;
  auto status = read_struct(value, {"Two"}, {{"a", a}, {"b", b}});
  return status ? "ok" : status.error().message();
}
std::string no_fields(const Value& value) {
  // An empty field span gives a record with no fields: {} passes and any key is unknown.
  auto status = read_struct(value, {"Empty"}, std::span<const Field>{});
  return status ? "ok" : status.error().message();
}

// An input, the wrapper that reads it, and the exact text it must return.
struct Case {
  const char* json;
  std::string (*decode)(const Value&);
  const char* expected;
};

// clang-format off
const Case k_cases[] = {
    // Found forms, one per JSON type.
    {R"(true)", decode_message<std::string>, "invalid type: boolean `true`, expected a string"},
    {R"(false)", decode_message<double>, "invalid type: boolean `false`, expected f64"},
    {R"(-1)", decode_message<std::string>, "invalid type: integer `-1`, expected a string"},
    {R"(18446744073709551615)", decode_message<bool>, "invalid type: integer `18446744073709551615`, expected a boolean"},
    {R"(1.5)", decode_message<bool>, "invalid type: floating point `1.5`, expected a boolean"},
    {R"(null)", decode_message<std::string>, "invalid type: null, expected a string"},
    {R"([])", decode_message<std::string>, "invalid type: sequence, expected a string"},
    {R"({})", decode_message<bool>, "invalid type: map, expected a boolean"},
    {R"("x")", decode_message<double>, "invalid type: string \"x\", expected f64"},
    // A found string is shown in its debug form.
    {R"("a\"b\\c\n\t\r\u0000\u0001\u007f é")", decode_message<bool>,
     R"(invalid type: string "a\"b\\c\n\t\r\0\u{1}\u{7f} é", expected a boolean)"},
    // Floats in their shortest form, always with a fraction or an exponent.
    {R"(1.0)", decode_message<std::uint32_t>, "invalid type: floating point `1.0`, expected u32"},
    {R"(100.0)", decode_message<bool>, "invalid type: floating point `100.0`, expected a boolean"},
    {R"(-0.25)", decode_message<bool>, "invalid type: floating point `-0.25`, expected a boolean"},
    {R"(1e20)", decode_message<bool>, "invalid type: floating point `1e20`, expected a boolean"},
    {R"(1e15)", decode_message<bool>, "invalid type: floating point `1000000000000000.0`, expected a boolean"},
    {R"(1.5e16)", decode_message<bool>, "invalid type: floating point `1.5e16`, expected a boolean"},
    {R"(0.0001)", decode_message<bool>, "invalid type: floating point `0.0001`, expected a boolean"},
    {R"(1.5e-7)", decode_message<bool>, "invalid type: floating point `1.5e-7`, expected a boolean"},
    {R"(123.456)", decode_message<bool>, "invalid type: floating point `123.456`, expected a boolean"},
    // Integers: range and sign.
    {R"(4294967295)", decode_message<std::uint32_t>, "ok"},
    {R"(4294967296)", decode_message<std::uint32_t>, "invalid value: integer `4294967296`, expected u32"},
    {R"(-1)", decode_message<std::uint32_t>, "invalid value: integer `-1`, expected u32"},
    {R"(-1)", decode_message<std::uint64_t>, "invalid value: integer `-1`, expected u64"},
    {R"(256)", decode_message<std::uint8_t>, "invalid value: integer `256`, expected u8"},
    {R"(65536)", decode_message<std::uint16_t>, "invalid value: integer `65536`, expected u16"},
    {R"(-2147483649)", decode_message<std::int32_t>, "invalid value: integer `-2147483649`, expected i32"},
    {R"(-2147483648)", decode_message<std::int32_t>, "ok"},
    {R"(9223372036854775808)", decode_message<std::int64_t>, "invalid value: integer `9223372036854775808`, expected i64"},
    {R"(1.5)", decode_message<std::int64_t>, "invalid type: floating point `1.5`, expected i64"},
    {R"("7")", decode_message<std::uint32_t>, "invalid type: string \"7\", expected u32"},
    {R"(3)", decode_message<double>, "ok"},
    {R"(-3)", decode_message<double>, "ok"},
    // Optional: null is absent, anything else is read as the inner type.
    {R"(null)", decode_message<std::optional<std::uint32_t>>, "ok"},
    {R"(-1)", decode_message<std::optional<std::uint32_t>>, "invalid value: integer `-1`, expected u32"},
    // Containers.
    {R"([1, 2])", decode_message<std::vector<std::uint32_t>>, "ok"},
    {R"({"a": 1})", decode_message<std::vector<std::uint32_t>>, "invalid type: map, expected a sequence"},
    {R"([1, "2"])", decode_message<std::vector<std::uint32_t>>, "invalid type: string \"2\", expected u32"},
    {R"({"a": 1})", decode_message<std::map<std::string, std::uint32_t>>, "ok"},
    {R"([1])", decode_message<std::map<std::string, std::uint32_t>>, "invalid type: sequence, expected a map"},
    {R"({"a": true})", decode_message<std::map<std::string, std::uint32_t>>, "invalid type: boolean `true`, expected u32"},
    {R"([1, 2, 3])", decode_message<std::array<std::uint8_t, 3>>, "ok"},
    {R"([1, 2])", decode_message<std::array<std::uint8_t, 3>>, "invalid length 2, expected an array of length 3"},
    {R"([1, 2, 3, 4])", decode_message<std::array<std::uint8_t, 3>>, "invalid length 4, expected fewer elements in array"},
    {R"([1, 2, 300, 4])", decode_message<std::array<std::uint8_t, 3>>, "invalid value: integer `300`, expected u8"},
    {R"("abc")", decode_message<std::array<std::uint8_t, 3>>, "invalid type: string \"abc\", expected an array of length 3"},
    // Paths and URLs.
    {R"(1)", decode_message<std::filesystem::path>, "invalid type: integer `1`, expected path string"},
    {R"(1)", decode_message<Url>, "invalid type: integer `1`, expected a string representing an URL"},
    {R"("index.html")", decode_message<Url>, "invalid value: string \"index.html\", expected relative URL without a base"},
    {R"("https://example.com")", decode_message<Url>, "ok"},
    // Enumerations by name.
    {R"("banana")", fruit, "ok"},
    {R"({"cherry": null})", fruit, "ok"},
    {R"("Banana")", fruit, "unknown variant `Banana`, expected one of `apple`, `banana`, `cherry`"},
    {R"("up")", side, "unknown variant `up`, expected `Left` or `Right`"},
    {R"("two")", only, "unknown variant `two`, expected `one`"},
    {R"("x")", no_variants, "unknown variant `x`, there are no variants"},
    {R"(1)", fruit, "invalid type: integer `1`, expected string or map"},
    {R"({})", fruit, "invalid value: map, expected map with a single key"},
    {R"({"apple": null, "banana": null})", fruit, "invalid value: map, expected map with a single key"},
    {R"({"kiwi": 1})", fruit, "unknown variant `kiwi`, expected one of `apple`, `banana`, `cherry`"},
    {R"({"apple": 1})", fruit, "invalid type: integer `1`, expected unit"},
    // Untagged choices.
    {R"(true)", flag_or_count, "ok"},
    {R"(7)", flag_or_count, "ok"},
    {R"("7")", flag_or_count, "data did not match any variant of untagged enum FlagOrCount"},
    {R"(-7)", flag_or_count, "data did not match any variant of untagged enum FlagOrCount"},
    // Records.
    {R"({"count": 1})", sample, "ok"},
    {R"({"count": 1, "long-name": null, "the_flag": true})", sample, "ok"},
    {R"([])", sample, "invalid type: sequence, expected struct Sample"},
    {R"("x")", sample, "invalid type: string \"x\", expected struct Sample"},
    {R"({})", sample, "missing field `count`"},
    {R"({"longName": "n"})", sample, "missing field `count`"},
    {R"({"count": 1, "name": "n"})", sample,
     "unknown field `name`, expected one of `count`, `long-name`, `longName`, `the-flag`, `theFlag`, `the_flag`"},
    {R"({"count": 1, "long-name": "a", "longName": "b"})", sample, "duplicate field `longName`"},
    {R"({"count": 1, "the_flag": true, "the-flag": false})", sample, "duplicate field `theFlag`"},
    {R"({"count": 1, "count": 2})", sample, "ok"},  // the reader keeps the last of equal keys
    {R"({"count": "1"})", sample, "invalid type: string \"1\", expected u32"},
    // Faults are reported in member order.
    {R"({"x": 1, "count": "1"})", sample, "unknown field `x`, expected one of `count`, `long-name`, `longName`, `the-flag`, `theFlag`, `the_flag`"},
    {R"({"count": "1", "x": 1})", sample, "invalid type: string \"1\", expected u32"},
    {R"({"longName": 5, "count": 1, "longName": null})", sample, "ok"},
    {R"({"long-name": 5, "longName": null})", sample, "invalid type: integer `5`, expected a string"},
    // The expected-list forms.
    {R"({"b": 1})", one_field, "unknown field `b`, expected `a`"},
    {R"({"c": 1})", two_fields, "unknown field `c`, expected `a` or `b`"},
    {R"({"c": 1})", no_fields, "unknown field `c`, there are no fields"},
    {R"({})", no_fields, "ok"},
};
// clang-format on

TEST(JsonDecode, MessagesOfEveryForm) {
  // Each entry parses its JSON, runs its reader and compares the text. Floats print in the
  // shortest form with a forced fraction, so 1e15 shows as 1000000000000000.0 while 1e20 keeps its
  // exponent. Integers are checked for range and sign. Arrays report both too few and too many
  // elements. Records report the first fault met in member order.
  for (const Case& c : k_cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(c.decode(Value::parse(c.json)), c.expected);
  }
}

TEST(JsonDecode, ValuesReadCorrectly) {
  // The extremes of i64 and u64 decode exactly, including u64 max, which a double cannot
  // represent.
  EXPECT_EQ(decode<std::int64_t>(Value::parse("-9223372036854775808")),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(decode<std::uint64_t>(Value::parse("18446744073709551615")),
            std::numeric_limits<std::uint64_t>::max());
  // A JSON integer is accepted where f64 is expected.
  EXPECT_EQ(decode<double>(Value::parse("-3")), -3.0);
  EXPECT_EQ(decode<std::vector<std::string>>(Value::parse(R"(["a", "b"])")),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(read_enum<Fruit>(Value::parse(R"("cherry")"), k_fruits), Fruit::Cherry);

  using Choice = std::variant<bool, std::uint32_t>;
  // The bool decoder rejects 7, so the u32 alternative supplies the value.
  EXPECT_EQ((read_untagged<Choice>(Value::parse("7"), "C", decode<bool>, decode<std::uint32_t>)),
            Choice(7u));

  Sample out;
  out.flag = true;  // a default the record keeps when the key is absent
  // Only the longName form is given, and the flag key is absent, so or_default leaves the preset
  // true in place.
  ASSERT_TRUE(read_struct(Value::parse(R"({"longName": "n", "count": 3})"), {"Sample"},
                          {{"count", out.count},
                           {{"long-name", "longName"}, out.name},
                           Field({"the-flag", "theFlag", "the_flag"}, out.flag).or_default()}));
  EXPECT_EQ(out.count, 3u);
  EXPECT_EQ(out.name, "n");
  EXPECT_TRUE(out.flag);
}

// read_tagged accepts a one-key object or a bare name, giving the index of the name in the list
// and a pointer to the payload.
TEST(JsonDecode, TaggedVariantGivesItsPayload) {
  constexpr std::array<std::string_view, 2> names = {"Physical", "Logical"};
  const Value value = Value::parse(R"({"Logical": {"width": 2}})");
  auto tagged = read_tagged(value, names);
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->index, 1u);
  ASSERT_NE(tagged->payload, nullptr);
  EXPECT_EQ(*tagged->payload, Value::parse(R"({"width": 2})"));

  auto bare = read_tagged(Value::parse(R"("Physical")"), names);
  ASSERT_TRUE(bare);
  // A bare name has no payload, so the pointer is null, and callers needing one can report
  // missing_payload.
  EXPECT_EQ(bare->payload, nullptr);
  EXPECT_EQ(TaggedVariant::missing_payload().message(),
            "invalid type: unit variant, expected newtype variant");
}

TEST(JsonDecode, UnknownKeysCanBeIgnoredAndFieldsDecodedByFunction) {
  std::uint32_t count = 0;
  std::uint32_t doubled = 0;
  // The unary plus turns the captureless lambda into a plain function pointer for use as a field
  // decoder.
  auto twice = +[](const Value& value) -> Result<std::uint32_t> {
    auto n = decode<std::uint32_t>(value);
    if (!n) return n;
    // The custom decoder doubles the value, so "twice": 5 stores 10.
    return *n * 2;
  };
  const Value value = Value::parse(R"({"extra": [1], "count": 4, "twice": 5})");
  // UnknownKeys::Ignore skips "extra" instead of failing, and the third Field argument replaces
  // the default decoder.
  ASSERT_TRUE(read_struct(value, {"Loose", UnknownKeys::Ignore},
                          {{"count", count}, {"twice", doubled, twice}}));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(doubled, 10u);

  // Every field may be absent when the record says so.
  EXPECT_TRUE(read_struct(Value::parse("{}"),
                          {"Defaults", UnknownKeys::Deny, AbsentFields::KeepDefault},
                          {{"count", count}}));
}

TEST(JsonDecode, ErrorKinds) {
  // A wrong JSON type is InvalidType, while a right type out of range is InvalidValue.
  EXPECT_EQ(decode<bool>(Value(1)).error().kind(), Error::Kind::InvalidType);
  EXPECT_EQ(decode<std::uint8_t>(Value(-1)).error().kind(), Error::Kind::InvalidValue);
  // A custom error carries its text unchanged and has its own kind.
  EXPECT_EQ(Error::custom("text").message(), "text");
  EXPECT_EQ(Error::custom("text").kind(), Error::Kind::Custom);
}

}  // namespace
}  // namespace arvel::json
