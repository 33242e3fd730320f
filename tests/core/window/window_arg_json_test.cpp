// The JSON forms of the window commands' argument and answer types, and the texts a page sees
// when a form does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/window/window_arg_json.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using json::Value;

// On failure the test is marked failed and a default T is returned, so the remaining checks still
// run.
template <typename T>
T decoded(const std::string& text) {
  auto result = json::decode<T>(Value::parse(text));
  EXPECT_TRUE(result) << text << ": " << result.error().message();
  return result ? *result : T{};
}

// Returns "decoded" when decoding succeeds, so a case expected to fail shows that word in the
// mismatch instead of an error text.
template <typename T>
std::string failure(const std::string& text) {
  auto decoded = json::decode<T>(Value::parse(text));
  return decoded ? "decoded" : decoded.error().message();
}

TEST(WindowArgJson, SizesAndPositionsNameTheirUnit) {
  using runtime::LogicalPosition;
  using runtime::LogicalSize;
  using runtime::PhysicalPosition;
  using runtime::PhysicalSize;
  using Size = runtime::Size;
  using Position = runtime::Position;
  // A size or position is a map with a single key naming its unit. Physical sizes are u32,
  // physical positions i32, and logical ones are doubles; the order of members inside does not
  // matter.
  EXPECT_EQ(decoded<Size>(R"({"Physical":{"width":640,"height":480}})"),
            (Size{PhysicalSize<std::uint32_t>{640, 480}}));
  EXPECT_EQ(decoded<Size>(R"({"Logical":{"width":1.5,"height":2}})"), (Size{LogicalSize{1.5, 2}}));
  EXPECT_EQ(decoded<Position>(R"({"Physical":{"x":-10,"y":20}})"),
            (Position{PhysicalPosition<std::int32_t>{-10, 20}}));
  EXPECT_EQ(decoded<Position>(R"({"Logical":{"y":0.5,"x":-1.25}})"),
            (Position{LogicalPosition{-1.25, 0.5}}));
  // Members other than the two are ignored.
  EXPECT_EQ(decoded<Size>(R"({"Physical":{"width":1,"height":2,"type":"Physical"}})"),
            (Size{PhysicalSize<std::uint32_t>{1, 2}}));

  // Answers are physical and plain.
  EXPECT_EQ(Value(PhysicalSize<std::uint32_t>{3, 4}).dump(), R"({"width":3,"height":4})");
  EXPECT_EQ(Value(PhysicalPosition<std::int32_t>{-3, 4}).dump(), R"({"x":-3,"y":4})");
  EXPECT_EQ(Value(PhysicalPosition<double>{1.5, 2}).dump(), R"({"x":1.5,"y":2.0})");
}

TEST(WindowArgJson, SizesAndPositionsThatDoNotFitSayWhy) {
  struct Case {
    std::string json;
    std::string size_text;
  };
  // The same texts reach a page through set_webview_size in the plugin test. 4294967296 is 2^32,
  // one past the u32 maximum, and unit names are case-sensitive, so "physical" is unknown.
  const std::vector<Case> cases = {
      {"5", "invalid type: integer `5`, expected string or map"},
      {"[1,2]", "invalid type: sequence, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"Physical":{"width":1,"height":2},"Logical":{"width":1,"height":2}})",
       "invalid value: map, expected map with a single key"},
      {R"("Physical")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Pixels":{"width":1,"height":2}})",
       "unknown variant `Pixels`, expected `Physical` or `Logical`"},
      {R"({"physical":{"width":1,"height":2}})",
       "unknown variant `physical`, expected `Physical` or `Logical`"},
      {R"({"Physical":{"width":1}})", "missing field `height`"},
      {R"({"Physical":{"width":-1,"height":2}})", "invalid value: integer `-1`, expected u32"},
      {R"({"Physical":{"width":1.5,"height":2}})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"Physical":{"width":4294967296,"height":2}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"Logical":{"width":"1","height":2}})", R"(invalid type: string "1", expected f64)"},
      {R"({"Logical":null})", "invalid type: null, expected struct LogicalSize"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure<runtime::Size>(c.json), c.size_text) << c.json;
  }
  // Positions use i32: 1.5 is the wrong type, and 2147483648, which is 2^31, is one past the i32
  // maximum.
  EXPECT_EQ(failure<runtime::Position>(R"({"Physical":{"x":1.5,"y":0}})"),
            "invalid type: floating point `1.5`, expected i32");
  EXPECT_EQ(failure<runtime::Position>(R"({"Physical":{"x":2147483648,"y":0}})"),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(failure<runtime::Position>(R"({"Logical":{"x":1}})"), "missing field `y`");
  EXPECT_EQ(failure<runtime::Position>(R"({"Logical":[]})"),
            "invalid type: sequence, expected struct LogicalPosition");
}

TEST(WindowArgJson, NamesAreMatchedInAnyLetterCase) {
  using platform::CursorIcon;
  // These names match in any letter case, and an unknown string is not an error but falls back: to
  // Default for cursors (the empty string included), to Visible for title bar styles and to Light
  // for themes. Only a non-string input fails.
  const std::vector<std::pair<std::string, CursorIcon>> cursors = {
      {"NotAllowed", CursorIcon::NotAllowed}, {"NOTALLOWED", CursorIcon::NotAllowed},
      {"notallowed", CursorIcon::NotAllowed}, {"nwseResize", CursorIcon::NwseResize},
      {"ZoomOut", CursorIcon::ZoomOut},       {"rowresize", CursorIcon::RowResize},
      {"Default", CursorIcon::Default},       {"not-allowed", CursorIcon::Default},
      {"pointer", CursorIcon::Default},       {"", CursorIcon::Default},
  };
  for (const auto& [name, icon] : cursors) {
    EXPECT_EQ(json::decode<CursorIcon>(Value(name)), icon) << name;
  }
  EXPECT_EQ(failure<CursorIcon>("1"), "invalid type: integer `1`, expected a string");

  using platform::TitleBarStyle;
  const std::vector<std::pair<std::string, TitleBarStyle>> styles = {
      {"Overlay", TitleBarStyle::Overlay},         {"OVERLAY", TitleBarStyle::Overlay},
      {"transparent", TitleBarStyle::Transparent}, {"TransParent", TitleBarStyle::Transparent},
      {"Visible", TitleBarStyle::Visible},         {"hidden", TitleBarStyle::Visible},
  };
  for (const auto& [name, style] : styles) {
    EXPECT_EQ(json::decode<TitleBarStyle>(Value(name)), style) << name;
  }

  using platform::Theme;
  for (const auto& [name, theme] : std::vector<std::pair<std::string, Theme>>{
           {"DARK", Theme::Dark}, {"Dark", Theme::Dark}, {"light", Theme::Light},
           {"sepia", Theme::Light}, {"darker", Theme::Light}}) {
    EXPECT_EQ(json::decode<Theme>(Value(name)), theme) << name;
  }
  // An optional theme decodes JSON null as nullopt.
  EXPECT_EQ(decoded<std::optional<Theme>>("null"), std::nullopt);
}

TEST(WindowArgJson, RecordsAndChoices) {
  using platform::ProgressBarState;
  using platform::ProgressBarStatus;
  // Unlike the names above, these choices are case-sensitive. Progress states are lowercase,
  // attention types and resize directions are capitalized, and each error lists the accepted
  // spellings. An empty progress object gives the default status, and progress is a u64, so -1 is
  // refused.
  EXPECT_EQ(json::decode<ProgressBarStatus>(Value::parse(R"({"status":"paused","progress":40})")),
            (ProgressBarStatus{ProgressBarState::Paused, 40}));
  EXPECT_EQ(json::decode<ProgressBarStatus>(Value::parse("{}")), ProgressBarStatus{});
  EXPECT_EQ(failure<ProgressBarStatus>(R"({"status":"Paused"})"),
            "unknown variant `Paused`, expected one of `none`, `normal`, `indeterminate`, "
            "`paused`, `error`");
  EXPECT_EQ(failure<ProgressBarStatus>(R"({"progress":-1})"),
            "invalid value: integer `-1`, expected u64");

  using platform::UserAttentionType;
  EXPECT_EQ(json::decode<UserAttentionType>(Value::parse(R"({"type":"Critical"})")),
            UserAttentionType::Critical);
  EXPECT_EQ(json::decode<UserAttentionType>(Value::parse(R"({"type":"Informational"})")),
            UserAttentionType::Informational);
  EXPECT_EQ(failure<UserAttentionType>(R"({"type":"critical"})"),
            "unknown variant `critical`, expected `Critical` or `Informational`");
  EXPECT_EQ(failure<UserAttentionType>("{}"), "missing field `type`");

  using platform::ResizeDirection;
  EXPECT_EQ(json::decode<ResizeDirection>(Value("SouthWest")), ResizeDirection::SouthWest);
  EXPECT_EQ(failure<ResizeDirection>(R"("southwest")"),
            "unknown variant `southwest`, expected one of `East`, `North`, `NorthEast`, "
            "`NorthWest`, `South`, `SouthEast`, `SouthWest`, `West`");
}

TEST(WindowArgJson, SizeConstraintsMeetInOneUnit) {
  // Each side is a unit-tagged number resolved at a scale factor of 2.0. If decoding fails,
  // default constraints come back so the comparison also fails.
  const auto read = [](const std::string& text) {
    auto decoded = json::decode<SizeConstraintsArg>(Value::parse(text));
    EXPECT_TRUE(decoded) << decoded.error().message();
    return decoded ? decoded->resolve(2.0) : platform::WindowSizeConstraints{};
  };
  // One unit throughout: kept.
  EXPECT_EQ(read(R"({"minWidth":{"Physical":400},"maxHeight":{"Physical":900}})"),
            (platform::WindowSizeConstraints{400, std::nullopt, std::nullopt, 900, true}));
  EXPECT_EQ(read(R"({"minWidth":{"Logical":400.5}})"),
            (platform::WindowSizeConstraints{400.5, std::nullopt, std::nullopt, std::nullopt,
                                             false}));
  // Mixed: physical sides become logical at the scale factor.
  EXPECT_EQ(read(R"({"minWidth":{"Physical":400},"minHeight":{"Logical":300}})"),
            (platform::WindowSizeConstraints{200, 300, std::nullopt, std::nullopt, false}));
  EXPECT_EQ(read("{}"), platform::WindowSizeConstraints{});
  // A physical side must be an integer (i32), and a bare number without a unit key is refused with
  // the same text as for sizes.
  EXPECT_EQ(failure<SizeConstraintsArg>(R"({"minWidth":{"Physical":1.5}})"),
            "invalid type: floating point `1.5`, expected i32");
  EXPECT_EQ(failure<SizeConstraintsArg>(R"({"minWidth":400})"),
            "invalid type: integer `400`, expected string or map");
}

}  // namespace
}  // namespace arvel
