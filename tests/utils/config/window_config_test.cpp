/*
 * Pins how read_window_config turns JSON into a WindowConfig, down to the exact error texts. The
 * helpers read and message parse a JSON string and return either the record or its error text. The
 * tests cover defaults for an empty object, each kind of field, and the full list of accepted key
 * forms. They also cover failures by JSON type and by value, case-insensitive theme and title-bar
 * names, how URLs are classified, positions that need both coordinates, and the hex and object
 * forms of Color.
 */
#include "utils/config/window_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arvel::config {
namespace {

// Parses the text as JSON and hands the value straight to the reader, so a test can state its
// input as a literal.
json::Result<WindowConfig> read(const char* text) {
  return read_window_config(json::Value::parse(text));
}

// "ok" or the error's text.
std::string message(const char* text) {
  auto config = read(text);
  // Collapses the result to one string, so success and each failure can be compared with a single
  // EXPECT_EQ.
  return config ? "ok" : config.error().message();
}

TEST(WindowConfigReader, EmptyObjectTakesTheDefaults) {
  auto config = read("{}");
  ASSERT_TRUE(config) << config.error().message();
  EXPECT_EQ(config->label, "main");
  EXPECT_EQ(config->title, "Arvel App");
  EXPECT_EQ(config->width, 800.0);
  EXPECT_EQ(config->height, 600.0);
  // With no "url" key the window loads the bundled app page index.html, held as an App-kind URL
  // rather than a parsed URL.
  EXPECT_EQ(config->url.kind(), WebviewUrl::Kind::App);
  EXPECT_EQ(config->url.to_string(), "index.html");
  EXPECT_TRUE(config->create);
  EXPECT_TRUE(config->resizable);
  EXPECT_TRUE(config->visible);
  EXPECT_TRUE(config->decorations);
  EXPECT_TRUE(config->focus);
  EXPECT_TRUE(config->shadow);
  EXPECT_TRUE(config->drag_drop_enabled);
  EXPECT_TRUE(config->allow_link_preview);
  EXPECT_FALSE(config->center);
  // Optional fields such as min_width and theme are empty by default rather than set to a value.
  EXPECT_FALSE(config->min_width);
  EXPECT_FALSE(config->theme);
  EXPECT_EQ(config->title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(config->scroll_bar_style, ScrollBarStyle::Default);
  // The same defaults as a default-constructed record and the default functions.
  EXPECT_EQ(*config, WindowConfig{});
  // The free default functions must agree with the reader, since either may supply a default.
  EXPECT_EQ(default_window_label(), "main");
  EXPECT_EQ(default_title(), "Arvel App");
  EXPECT_EQ(default_webview_url(), WebviewUrl::app("index.html"));
}

TEST(WindowConfigReader, ReadsEveryKindOfField) {
  // The keys mix kebab-case, camelCase and the one accepted snake_case form, so every spelling
  // style is exercised at once. Height is left out so it keeps its default of 600 while width is
  // overridden.
  auto config = read(R"({
    "label": "second", "create": false, "url": "https://example.com/app",
    "user-agent": "UA", "minWidth": 400, "min-height": 600.5, "center": true,
    "preventOverflow": {"width": 10, "height": 20}, "theme": "Dark",
    "titleBarStyle": "Overlay", "trafficLightPosition": {"x": 1, "y": 2},
    "windowEffects": {"effects": ["mica", "hudWindow"], "state": "active", "radius": 4,
                      "color": "#102030"},
    "proxy-url": "http://proxy:8080", "devtools": false,
    "backgroundColor": {"red": 1, "green": 2, "blue": 3, "alpha": 4},
    "backgroundThrottling": "suspend", "disable_input_accessory_view": true,
    "dataDirectory": "profile", "dataStoreIdentifier": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255],
    "scroll-bar-style": "fluentOverlay", "width": 1200, "title": "Mendrix"
  })");
  ASSERT_TRUE(config) << config.error().message();
  EXPECT_EQ(config->label, "second");
  EXPECT_FALSE(config->create);
  EXPECT_EQ(config->url.kind(), WebviewUrl::Kind::External);
  EXPECT_EQ(config->user_agent, "UA");
  EXPECT_EQ(config->min_width, 400.0);
  EXPECT_EQ(config->min_height, 600.5);
  EXPECT_TRUE(config->center);
  // An object value for preventOverflow selects the margin form, carrying width 10 and height 20.
  EXPECT_EQ(config->prevent_overflow, (PreventOverflowConfig{PreventOverflowMargin{10, 20}}));
  EXPECT_EQ(config->theme, Theme::Dark);
  EXPECT_EQ(config->title_bar_style, TitleBarStyle::Overlay);
  EXPECT_EQ(config->traffic_light_position, (LogicalPosition{1, 2}));
  // The hex color "#102030" has only six digits, so alpha defaults to 0xff; the integer radius 4
  // reads as 4.0.
  const WindowEffectsConfig effects{{WindowEffect::Mica, WindowEffect::HudWindow},
                                    WindowEffectState::Active,
                                    4.0,
                                    Color{0x10, 0x20, 0x30, 0xff}};
  EXPECT_EQ(config->window_effects, effects);
  ASSERT_TRUE(config->proxy_url);
  // The proxy URL is normalised like any parsed URL, so a trailing slash is appended after the
  // port.
  EXPECT_EQ(config->proxy_url->as_str(), "http://proxy:8080/");
  EXPECT_EQ(config->devtools, false);
  EXPECT_EQ(config->background_color, (Color{1, 2, 3, 4}));
  EXPECT_EQ(config->background_throttling, BackgroundThrottlingPolicy::Suspend);
  EXPECT_TRUE(config->disable_input_accessory_view);
  EXPECT_EQ(config->data_directory, std::filesystem::path("profile"));
  ASSERT_TRUE(config->data_store_identifier);
  // dataStoreIdentifier needs exactly 16 byte values; the last, 255, is the largest a u8 can hold.
  EXPECT_EQ((*config->data_store_identifier)[15], 255);
  EXPECT_EQ(config->scroll_bar_style, ScrollBarStyle::FluentOverlay);
  EXPECT_EQ(config->width, 1200.0);
  // Height was not given, so it stays at the 600 default even though width changed to 1200.
  EXPECT_EQ(config->height, 600.0);
  EXPECT_EQ(config->title, "Mendrix");
}

// The unknown-field message lists every accepted key form in the reader's declaration order, so
// this test holds the full list.
TEST(WindowConfigReader, UnknownKeyListsEveryAcceptedFormInOrder) {
  const std::vector<std::string> forms = {"label",
                                          "create",
                                          "url",
                                          "user-agent",
                                          "userAgent",
                                          "drag-drop-enabled",
                                          "dragDropEnabled",
                                          "center",
                                          "x",
                                          "y",
                                          "width",
                                          "height",
                                          "min-width",
                                          "minWidth",
                                          "min-height",
                                          "minHeight",
                                          "max-width",
                                          "maxWidth",
                                          "max-height",
                                          "maxHeight",
                                          "prevent-overflow",
                                          "preventOverflow",
                                          "resizable",
                                          "maximizable",
                                          "minimizable",
                                          "closable",
                                          "title",
                                          "fullscreen",
                                          "focus",
                                          "focusable",
                                          "transparent",
                                          "maximized",
                                          "visible",
                                          "decorations",
                                          "always-on-bottom",
                                          "alwaysOnBottom",
                                          "always-on-top",
                                          "alwaysOnTop",
                                          "visible-on-all-workspaces",
                                          "visibleOnAllWorkspaces",
                                          "content-protected",
                                          "contentProtected",
                                          "skip-taskbar",
                                          "skipTaskbar",
                                          "windowClassname",
                                          "theme",
                                          "title-bar-style",
                                          "titleBarStyle",
                                          "traffic-light-position",
                                          "trafficLightPosition",
                                          "hidden-title",
                                          "hiddenTitle",
                                          "accept-first-mouse",
                                          "acceptFirstMouse",
                                          "tabbing-identifier",
                                          "tabbingIdentifier",
                                          "additional-browser-args",
                                          "additionalBrowserArgs",
                                          "shadow",
                                          "window-effects",
                                          "windowEffects",
                                          "incognito",
                                          "parent",
                                          "proxy-url",
                                          "proxyUrl",
                                          "zoom-hotkeys-enabled",
                                          "zoomHotkeysEnabled",
                                          "browser-extensions-enabled",
                                          "browserExtensionsEnabled",
                                          "use-https-scheme",
                                          "useHttpsScheme",
                                          "devtools",
                                          "background-color",
                                          "backgroundColor",
                                          "background-throttling",
                                          "backgroundThrottling",
                                          "javascript-disabled",
                                          "javascriptDisabled",
                                          "allow-link-preview",
                                          "allowLinkPreview",
                                          "disable-input-accessory-view",
                                          "disableInputAccessoryView",
                                          "disable_input_accessory_view",
                                          "data-directory",
                                          "dataDirectory",
                                          "data-store-identifier",
                                          "dataStoreIdentifier",
                                          "scroll-bar-style",
                                          "scrollBarStyle"};
  // The count guards the literal list against an accidental edit, since a missing or reordered
  // form would change the expected message.
  ASSERT_EQ(forms.size(), 89u);
  std::string list;
  // Builds "`label`, `create`, ..." with backticks around each form and a comma before every form
  // after the first.
  for (const std::string& form : forms) list += (list.empty() ? "`" : ", `") + form + "`";

  // A snake_case form is accepted only for the one field that has it.
  for (const char* key : {"window_classname", "min_width", "user_agent", "Label"}) {
    // Names the key in any failure, since the same assertion runs for four keys.
    SCOPED_TRACE(key);
    // Builds {"key": 1}. The member is unknown, so its value is never read, and the reply is the
    // unknown-field error even where 1 would not be a valid value. "Label" shows that key matching
    // is case-sensitive.
    const std::string text = std::string(R"({")") + key + R"(": 1})";
    EXPECT_EQ(message(text.c_str()),
              "unknown field `" + std::string(key) + "`, expected one of " + list);
  }
  // The snake_case spelling is accepted here because disableInputAccessoryView lists it as a third
  // form.
  EXPECT_EQ(message(R"({"disable_input_accessory_view": true})"), "ok");
}

// One input and the exact text message() must return, "ok" meaning success.
struct Case {
  const char* json;
  const char* expected;
};

TEST(WindowConfigReader, Failures) {
  // Beyond what the inline notes say, two cases here show how sub-records differ.
  // trafficLightPosition ignores an unknown key such as "z", while windowEffects rejects "blur"
  // with its own field list. null is accepted only for optional fields, so "url": null fails as a
  // variant mismatch. For dataStoreIdentifier, a wrong array length and a byte out of u8 range
  // produce different errors.
  const Case cases[] = {
      {R"(5)", "invalid type: integer `5`, expected struct WindowConfig"},
      {R"([])", "invalid type: sequence, expected struct WindowConfig"},
      // Any two forms of one field are a duplicate, named by the camelCase form.
      {R"({"minWidth": 1, "min-width": 2})", "duplicate field `minWidth`"},
      {R"({"min-width": 1, "minWidth": 2})", "duplicate field `minWidth`"},
      {R"({"disable_input_accessory_view": true, "disable-input-accessory-view": true})",
       "duplicate field `disableInputAccessoryView`"},
      // Wrong JSON types; null only for optional fields.
      {R"({"width": "800"})", "invalid type: string \"800\", expected f64"},
      {R"({"create": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"label": null})", "invalid type: null, expected a string"},
      {R"({"title": ["x"]})", "invalid type: sequence, expected a string"},
      {R"({"minWidth": null, "theme": null, "preventOverflow": null})", "ok"},
      {R"({"minWidth": true})", "invalid type: boolean `true`, expected f64"},
      {R"({"theme": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"titleBarStyle": false})", "invalid type: boolean `false`, expected a string"},
      {R"({"dataDirectory": 1})", "invalid type: integer `1`, expected path string"},
      {R"({"proxyUrl": 1})", "invalid type: integer `1`, expected a string representing an URL"},
      {R"({"proxyUrl": "proxy"})",
       "invalid value: string \"proxy\", expected relative URL without a base"},
      // The first fault in member order wins.
      {R"({"width": "1", "bogus": 1})", "invalid type: string \"1\", expected f64"},
      // Web-view URL: any string, nothing else.
      {R"({"url": 5})", "data did not match any variant of untagged enum WebviewUrlDeserializer"},
      {R"({"url": null})",
       "data did not match any variant of untagged enum WebviewUrlDeserializer"},
      // Prevent overflow: a flag or a margin.
      {R"({"preventOverflow": true})", "ok"},
      {R"({"preventOverflow": "yes"})",
       "data did not match any variant of untagged enum PreventOverflowConfig"},
      {R"({"preventOverflow": {"width": -1, "height": 2}})",
       "data did not match any variant of untagged enum PreventOverflowConfig"},
      {R"({"preventOverflow": {"width": 1}})",
       "data did not match any variant of untagged enum PreventOverflowConfig"},
      // Named variants.
      {R"({"backgroundThrottling": "sometimes"})",
       "unknown variant `sometimes`, expected one of `disabled`, `suspend`, `throttle`"},
      {R"({"scrollBarStyle": "fluent"})",
       "unknown variant `fluent`, expected `default` or `fluentOverlay`"},
      {R"({"windowEffects": {"effects": ["mica"], "state": "on"}})",
       "unknown variant `on`, expected one of `followsWindowActiveState`, `active`, `inactive`"},
      {R"({"windowEffects": {"effects": ["glass"]}})",
       "unknown variant `glass`, expected one of `appearanceBased`, `light`, `dark`, "
       "`mediumLight`, `ultraDark`, `titlebar`, `selection`, `menu`, `popover`, `sidebar`, "
       "`headerView`, `sheet`, `windowBackground`, `hudWindow`, `fullScreenUI`, `tooltip`, "
       "`contentBackground`, `underWindowBackground`, `underPageBackground`, `mica`, "
       "`micaDark`, `micaLight`, `tabbed`, `tabbedDark`, `tabbedLight`, `blur`, `acrylic`"},
      // Sub-records.
      {R"({"windowEffects": {}})", "missing field `effects`"},
      {R"({"windowEffects": {"effects": [], "blur": 1}})",
       "unknown field `blur`, expected one of `effects`, `state`, `radius`, `color`"},
      {R"({"trafficLightPosition": {"x": 1}})", "missing field `y`"},
      {R"({"trafficLightPosition": {"x": 1, "y": 2, "z": 3}})", "ok"},
      {R"({"trafficLightPosition": "1,2"})",
       "invalid type: string \"1,2\", expected struct LogicalPosition"},
      {R"({"dataStoreIdentifier": [1, 2]})", "invalid length 2, expected an array of length 16"},
      {R"({"dataStoreIdentifier": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,256]})",
       "invalid value: integer `256`, expected u8"},
  };
  // Each case runs on its own, and the JSON is attached to any failure so it can be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(message(c.json), c.expected);
  }
}

TEST(WindowConfigReader, ThemeAndTitleBarStyleAreComparedInLowerCase) {
  // The name is lower-cased and compared whole, and anything other than "dark" falls back to
  // Light. That includes an empty string and " dark" with a leading space, since nothing is
  // trimmed. The Kelvin case shows that the lower-casing is not ASCII-only.
  const std::pair<const char*, Theme> cases[] = {
      {R"("dark")", Theme::Dark},     {R"("DARK")", Theme::Dark},
      {R"("dArK")", Theme::Dark},     {R"("light")", Theme::Light},
      {R"("Light")", Theme::Light},   {R"("blue")", Theme::Light},
      {R"("")", Theme::Light},        {R"(" dark")", Theme::Light},
      {"\"DAR\u212A\"", Theme::Dark},  // the Kelvin sign lower-cases to 'k'
  };
  for (const auto& [json, theme] : cases) {
    SCOPED_TRACE(json);
    // Each json entry is already a quoted JSON string, so it is spliced in as the value of
    // "theme".
    auto config = read((std::string(R"({"theme": )") + json + "}").c_str());
    ASSERT_TRUE(config) << config.error().message();
    EXPECT_EQ(config->theme, theme);
  }
  // theme_name gives the lower-case spelling that the reader compares against.
  EXPECT_EQ(theme_name(Theme::Dark), "dark");
  EXPECT_EQ(theme_name(Theme::Light), "light");

  // The title-bar style follows the same lower-case rule, and any unrecognised name falls back to
  // Visible rather than failing.
  const std::pair<const char*, TitleBarStyle> styles[] = {
      {R"("TRANSPARENT")", TitleBarStyle::Transparent},
      {R"("overlay")", TitleBarStyle::Overlay},
      {R"("visible")", TitleBarStyle::Visible},
      {R"("other")", TitleBarStyle::Visible},
  };
  for (const auto& [json, style] : styles) {
    SCOPED_TRACE(json);
    auto config = read((std::string(R"({"titleBarStyle": )") + json + "}").c_str());
    ASSERT_TRUE(config) << config.error().message();
    EXPECT_EQ(config->title_bar_style, style);
  }
}

// Each case gives the text, the expected kind, and how to_string shows it. http and https become
// External and are normalised, so the bare host gains a slash. Any other scheme becomes
// CustomProtocol and is kept as written. Text that is not an absolute URL, including a rooted
// path, stays an App path.
TEST(WindowConfigReader, UrlIsClassifiedBySchemeOrAsAPath) {
  const std::tuple<const char*, WebviewUrl::Kind, const char*> cases[] = {
      {"https://example.com/app", WebviewUrl::Kind::External, "https://example.com/app"},
      {"http://localhost:3000", WebviewUrl::Kind::External, "http://localhost:3000/"},
      {"arvel://localhost/page", WebviewUrl::Kind::CustomProtocol, "arvel://localhost/page"},
      {"ftp://files.example.com/a", WebviewUrl::Kind::CustomProtocol, "ftp://files.example.com/a"},
      {"index.html", WebviewUrl::Kind::App, "index.html"},
      {"pages/about.html", WebviewUrl::Kind::App, "pages/about.html"},
      {"/absolute/page.html", WebviewUrl::Kind::App, "/absolute/page.html"},
  };
  for (const auto& [text, kind, shown] : cases) {
    SCOPED_TRACE(text);
    auto config = read((std::string(R"({"url": ")") + text + "\"}").c_str());
    ASSERT_TRUE(config) << config.error().message();
    EXPECT_EQ(config->url.kind(), kind);
    EXPECT_EQ(config->url.to_string(), shown);
    // The reader must classify the string exactly as WebviewUrl::parse does.
    EXPECT_EQ(config->url, WebviewUrl::parse(text));
    // Only the App kind has no parsed URL behind it, so url() is null exactly for App.
    EXPECT_EQ(config->url.url() != nullptr, kind != WebviewUrl::Kind::App);
  }
}

// position() combines x and y and yields nothing unless both are present.
TEST(WindowConfigReader, PositionNeedsBothCoordinates) {
  EXPECT_EQ(read(R"({"x": 10})")->position(), std::nullopt);
  EXPECT_EQ(read(R"({"y": 10})")->position(), std::nullopt);
  // An explicit null counts as absent, so x alone still gives no position.
  EXPECT_EQ(read(R"({"x": 10, "y": null})")->position(), std::nullopt);
  // With both coordinates present the pair is returned as given, keeping the fractional 20.5.
  EXPECT_EQ(read(R"({"x": 10, "y": 20.5})")->position(), (LogicalPosition{10, 20.5}));
}

TEST(Color, HexAndObjectForms) {
  // Hex strings are trimmed, the '#' is optional and digits are case-insensitive. Three digits
  // double each digit, so "#1a2" gives 0x11, 0xaa, 0x22. Six digits give RGB with alpha 255, and
  // eight add alpha. "#ffff" fails on length before any digit is read, while "#ggg" passes the
  // length check and fails on its digits. The object form needs all four channels, each within a
  // u8.
  const std::pair<const char*, std::variant<Color, const char*>> cases[] = {
      {R"("#fff")", Color{255, 255, 255, 255}},
      {R"("#1a2")", Color{0x11, 0xaa, 0x22, 255}},
      {R"("#102030")", Color{0x10, 0x20, 0x30, 255}},
      {R"("#10203040")", Color{0x10, 0x20, 0x30, 0x40}},
      {R"("AbCdEf")", Color{0xab, 0xcd, 0xef, 255}},
      {R"(" #000 ")", Color{0, 0, 0, 255}},
      {R"({"red": 1, "green": 2, "blue": 3, "alpha": 4})", Color{1, 2, 3, 4}},
      {R"("#ffff")",
       "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
       "#ffffffff"},
      {R"("")",
       "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
       "#ffffffff"},
      {R"("#ggg")", "invalid digit found in string"},
      {R"({"red": 1, "green": 2, "blue": 3})",
       "data did not match any variant of untagged enum InnerColor"},
      {R"({"red": 256, "green": 2, "blue": 3, "alpha": 4})",
       "data did not match any variant of untagged enum InnerColor"},
      {R"(16777215)", "data did not match any variant of untagged enum InnerColor"},
      {R"(null)", "data did not match any variant of untagged enum InnerColor"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Color is decoded on its own through json::decode, outside any window record.
    auto color = json::decode<Color>(json::Value::parse(text));
    // A Color alternative means decoding must succeed with that value; a string alternative is the
    // exact error text expected.
    if (const Color* want = std::get_if<Color>(&expected)) {
      ASSERT_TRUE(color) << color.error().message();
      EXPECT_EQ(*color, *want);
    } else {
      ASSERT_FALSE(color);
      EXPECT_EQ(color.error().message(), std::get<const char*>(expected));
    }
  }
}

}  // namespace
}  // namespace arvel::config
