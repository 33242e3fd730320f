/*
 * Tests read_config, which parses JSON text into a Config record or returns an error whose message
 * is compared word for word. The tests compare results with a hand-built record, check that the
 * camelCase and kebab-case spellings of each key read to the same setting, cover settings that
 * accept several JSON shapes, and fix the exact error text for malformed or mistyped input. Fields
 * left out of the text are expected to keep the defaults of the Config types.
 */
#include "utils/config/config_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arvel::config {
namespace {

// "ok" or the error's text.
std::string message(const std::string& text) {
  // On success read_config gives a value usable as bool; on failure error() carries the message
  // text.
  auto config = read_config(text);
  return config ? "ok" : config.error().message();
}

// The configuration of an application like Mendrix, as the hand-written record.
Config expected_mendrix_like() {
  // Only the fields that the test texts set are filled in; everything else keeps the default that
  // Config gives it.
  Config c;
  c.product_name = "Mendrix";
  c.version = "0.1.0";
  c.identifier = "io.arvel.mendrix";
  WindowConfig window;
  window.title = "Mendrix";
  window.width = 1200.0;
  window.height = 800.0;
  window.min_width = 400.0;
  window.min_height = 600.0;
  window.center = true;
  c.app.windows.push_back(window);
  TrayIconConfig tray;
  tray.icon_path = "icons/icon.png";
  tray.icon_as_template = true;
  // The kebab text omits both left-click keys, yet it must read to this record with both set to
  // true, so true is what an absent key reads to.
  tray.menu_on_left_click = true;
  tray.show_menu_on_left_click = true;
  c.app.tray_icon = tray;
  c.build.dev_url = *Url::parse("http://localhost:3000/");
  c.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                   "icons/icon.icns", "icons/icon.ico"};
  return c;
}

TEST(ConfigReader, ReadsAMendrixLikeFileInEitherKeyForm) {
  const char* camel = R"({
    "productName": "Mendrix", "version": "0.1.0", "identifier": "io.arvel.mendrix",
    "build": {"devUrl": "http://localhost:3000"},
    "app": {
      "windows": [{"label": "main", "title": "Mendrix", "width": 1200, "height": 800,
                   "minWidth": 400, "minHeight": 600, "center": true}],
      "trayIcon": {"iconPath": "icons/icon.png", "iconAsTemplate": true,
                   "menuOnLeftClick": true, "showMenuOnLeftClick": true}
    },
    "bundle": {"icon": ["icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"]}
  })";
  const char* kebab = R"({
    "product-name": "Mendrix", "version": "0.1.0", "identifier": "io.arvel.mendrix",
    "build": {"dev-url": "http://localhost:3000/"},
    "app": {
      "windows": [{"title": "Mendrix", "width": 1200, "height": 800,
                   "min-width": 400, "min-height": 600, "center": true}],
      "tray-icon": {"icon-path": "icons/icon.png", "icon-as-template": true}
    },
    "bundle": {"icon": ["icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"]},
    "plugins": {}
  })";
  // The empty plugins object in the kebab text must read the same as no plugins key at all.
  for (const char* text : {camel, kebab}) {
    auto config = read_config(std::string_view(text));
    ASSERT_TRUE(config) << config.error().message();
    EXPECT_EQ(*config, expected_mendrix_like());
    // Everything not given keeps its default, among them the packaging defaults.
    EXPECT_EQ(config->app.security, SecurityConfig{});
    // The record comparison above already covers these, but they are checked by name to show that
    // packaging defaults survive a partial bundle section.
    EXPECT_EQ(config->bundle.macos.minimum_system_version, "10.13");
    EXPECT_EQ(config->bundle.linux_config.rpm.release, "1");
  }
}

// Every pair also has a form that differs in its values, not only its key spelling, such as
// "perMachine", which is the same in both texts. Only the key spelling varies within a pair.
TEST(ConfigReader, TheKebabAndCamelFormsOfAKeyNameTheSameSetting) {
  // Each pair differs only in the form of one key; both must read to the same record, which
  // must differ from the record without that key.
  const std::pair<const char*, const char*> cases[] = {
      {R"("mainBinaryName": "m")", R"("main-binary-name": "m")"},
      {R"("app": {"macOSPrivateApi": true})", R"("app": {"macos-private-api": true})"},
      {R"("app": {"withGlobalArvel": true})", R"("app": {"with-global-arvel": true})"},
      {R"("app": {"enableGTKAppId": true})", R"("app": {"enable-gtk-app-id": true})"},
      {R"("app": {"trayIcon": {"iconPath": "i", "showMenuOnLeftClick": false}})",
       R"("app": {"tray-icon": {"icon-path": "i", "show-menu-on-left-click": false}})"},
      {R"("app": {"security": {"devCsp": "default-src 'self'"}})",
       R"("app": {"security": {"dev-csp": "default-src 'self'"}})"},
      {R"("app": {"security": {"freezePrototype": true}})",
       R"("app": {"security": {"freeze-prototype": true}})"},
      {R"("app": {"security": {"dangerousDisableAssetCspModification": true}})",
       R"("app": {"security": {"dangerous-disable-asset-csp-modification": true}})"},
      {R"("app": {"security": {"assetProtocol": {"enable": true,
          "scope": {"allow": ["a"], "requireLiteralLeadingDot": false}}}})",
       R"("app": {"security": {"asset-protocol": {"enable": true,
          "scope": {"allow": ["a"], "require-literal-leading-dot": false}}}})"},
      {R"("build": {"frontendDist": "../dist"})", R"("build": {"frontend-dist": "../dist"})"},
      {R"("build": {"beforeDevCommand": "make"})", R"("build": {"before-dev-command": "make"})"},
      {R"("build": {"beforeBuildCommand": "make"})",
       R"("build": {"before-build-command": "make"})"},
      {R"("build": {"beforeBundleCommand": "make"})",
       R"("build": {"before-bundle-command": "make"})"},
      {R"("build": {"removeUnusedCommands": true})",
       R"("build": {"remove-unused-commands": true})"},
      {R"("bundle": {"fileAssociations": [{"ext": ["md"], "mimeType": "text/markdown"}]})",
       R"("bundle": {"file-associations": [{"ext": ["md"], "mime-type": "text/markdown"}]})"},
      {R"("bundle": {"shortDescription": "s", "longDescription": "l", "externalBin": ["b"]})",
       R"("bundle": {"short-description": "s", "long-description": "l", "external-bin": ["b"]})"},
      {R"("bundle": {"macOS": {"minimumSystemVersion": "12.0", "hardenedRuntime": false,
          "dmg": {"windowSize": {"width": 1, "height": 2}}}})",
       R"("bundle": {"macos": {"minimum-system-version": "12.0", "hardened-runtime": false,
          "dmg": {"window-size": {"width": 1, "height": 2}}}})"},
      {R"("bundle": {"iOS": {"developmentTeam": "T"}})",
       R"("bundle": {"ios": {"development-team": "T"}})"},
      {R"("bundle": {"windows": {"allowDowngrades": false,
          "nsis": {"installMode": "perMachine"}}})",
       R"("bundle": {"windows": {"allow-downgrades": false,
          "nsis": {"install-mode": "perMachine"}}})"},
      {R"("bundle": {"linux": {"deb": {"desktopTemplate": "t"},
          "appimage": {"bundleMediaFramework": true}}})",
       R"("bundle": {"linux": {"deb": {"desktop-template": "t"},
          "appimage": {"bundle-media-framework": true}}})"},
  };
  // A record with only the required identifier. The test assumes this text always parses, since it
  // dereferences the result without checking it.
  const Config baseline = *read_config(std::string_view(R"({"identifier": "a.b.c"})"));
  for (const auto& [camel, kebab] : cases) {
    SCOPED_TRACE(camel);
    // Each fragment is spliced in as another member after the identifier, so each case tests one
    // key in an otherwise minimal file.
    auto a = read_config(std::string(R"({"identifier": "a.b.c", )") + camel + "}");
    auto b = read_config(std::string(R"({"identifier": "a.b.c", )") + kebab + "}");
    ASSERT_TRUE(a) << a.error().message();
    ASSERT_TRUE(b) << b.error().message();
    EXPECT_EQ(*a, *b);
    // Guards against a key that is silently ignored in both spellings, which would make the two
    // records equal without testing anything.
    EXPECT_NE(*a, baseline);
  }
}

// Reads one file that uses the map, list or object shape of several settings. The second file
// further down covers the other shape of each.
TEST(ConfigReader, ReadsEachFormOfTheSettingsThatHaveSeveral) {
  auto config = read_config(std::string_view(R"json({
    "identifier": "a.b.c",
    "app": {"security": {
      "csp": {"default-src": "'self'", "img-src": ["'self'", "data:"]},
      "dangerousDisableAssetCspModification": ["style-src"],
      "assetProtocol": {"scope": ["$APPDATA/**"]},
      "pattern": {"isolation": {"dir": "../isolation"}},
      "capabilities": ["main-capability", {"identifier": "inline", "permissions": []}],
      "headers": {"Cross-Origin-Opener-Policy": "same-origin",
                  "Access-Control-Allow-Methods": ["GET", "POST"],
                  "Permission-Policy": {"camera": "()"}}
    }},
    "build": {"frontendDist": "http://localhost:5173", "devUrl": "http://127.0.0.1:1430",
              "beforeDevCommand": {"script": "npm run dev", "cwd": "ui", "wait": true},
              "features": ["extra"]},
    "bundle": {"targets": "dmg", "resources": {"a.txt": "b.txt"},
               "macOS": {"files": {"Resources/x": "x"}, "minimumSystemVersion": null}},
    "plugins": {"log": {"level": 3}}
  })json"));
  ASSERT_TRUE(config) << config.error().message();
  const SecurityConfig& security = config->app.security;
  ASSERT_TRUE(security.csp);
  // Index 1 of the csp variant is the directive map; the plain-string form is checked against the
  // other variant below.
  const auto& directives = std::get<1>(security.csp->value);
  // A directive given as one string is kept as a string, not turned into a one-element list.
  EXPECT_EQ(directives.at("default-src"), (CspDirectiveSources{std::string("'self'")}));
  EXPECT_EQ(directives.at("img-src"),
            (CspDirectiveSources{std::vector<std::string>{"'self'", "data:"}}));
  // A list here disables CSP modification only for the listed directives; others, such as
  // script-src, can still be modified.
  EXPECT_TRUE(security.dangerous_disable_asset_csp_modification.can_modify("script-src"));
  EXPECT_FALSE(security.dangerous_disable_asset_csp_modification.can_modify("style-src"));
  // A bare list as scope is read as the allow list. enable is not given and stays false.
  EXPECT_EQ(security.asset_protocol.scope.allow, std::vector<std::filesystem::path>{"$APPDATA/**"});
  EXPECT_FALSE(security.asset_protocol.enable);
  EXPECT_EQ(security.pattern.kind, PatternKind::Kind::Isolation);
  EXPECT_EQ(security.pattern.isolation_dir, "../isolation");
  ASSERT_EQ(security.capabilities.size(), 2u);
  // A string capability is a reference by name, while an object is kept as raw JSON for an inline
  // capability.
  EXPECT_EQ(security.capabilities[0], CapabilityEntry::reference("main-capability"));
  EXPECT_EQ(security.capabilities[1], CapabilityEntry::inline_capability(json::Value::parse(
                                          R"({"identifier": "inline", "permissions": []})")));
  ASSERT_TRUE(security.headers);
  // Each header accepts a string, a list or a map, and each shape is kept as given.
  EXPECT_EQ(security.headers->cross_origin_opener_policy, HeaderSource{std::string("same-origin")});
  EXPECT_EQ(security.headers->access_control_allow_methods,
            (HeaderSource{std::vector<std::string>{"GET", "POST"}}));
  EXPECT_EQ(security.headers->permission_policy,
            (HeaderSource{std::map<std::string, std::string>{{"camera", "()"}}}));

  const BuildConfig& build = config->build;
  // A frontendDist that parses as a URL is stored as a URL, normalised with a trailing slash,
  // rather than as a path.
  ASSERT_TRUE(build.frontend_dist && build.frontend_dist->url());
  EXPECT_EQ(build.frontend_dist->url()->as_str(), "http://localhost:5173/");
  EXPECT_EQ(build.dev_url->as_str(), "http://127.0.0.1:1430/");
  // The object form of a command carries its script, its working directory and the wait flag.
  EXPECT_EQ(build.before_dev_command, (BuildCommand{"npm run dev", "ui", true}));
  EXPECT_EQ(build.features, std::vector<std::string>{"extra"});

  // A single target string is read as a one-element list, whereas "all" reads to nullopt.
  EXPECT_EQ(config->bundle.targets, std::vector<BundleType>{BundleType::Dmg});
  EXPECT_EQ(config->bundle.resources,
            (BundleResources{std::map<std::string, std::string>{{"a.txt", "b.txt"}}}));
  EXPECT_EQ(config->bundle.macos.files.at("Resources/x"), "x");
  // An explicit null clears the default "10.13" rather than keeping it.
  EXPECT_EQ(config->bundle.macos.minimum_system_version, std::nullopt);  // null unsets it
  // Plugin settings are not interpreted and are stored as raw JSON values per plugin name.
  EXPECT_EQ(config->plugins.at("log"), json::Value::parse(R"({"level": 3})"));

  // The other forms of the choices above.
  auto other = read_config(std::string_view(R"({"identifier": "a.b.c",
    "app": {"security": {"csp": "default-src 'self'", "pattern": "brownfield"}},
    "build": {"frontendDist": ["index.html", "app.js"], "beforeBuildCommand": "make"},
    "bundle": {"targets": "all"}})"));
  ASSERT_TRUE(other) << other.error().message();
  EXPECT_EQ(other->app.security.csp, (Csp{std::string("default-src 'self'")}));
  EXPECT_EQ(other->app.security.pattern.kind, PatternKind::Kind::Brownfield);
  EXPECT_EQ(other->build.frontend_dist,
            (FrontendDist{std::vector<std::filesystem::path>{"index.html", "app.js"}}));
  // A plain string command has no working directory, and wait is false.
  EXPECT_EQ(other->build.before_build_command, (BuildCommand{"make", std::nullopt, false}));
  EXPECT_EQ(other->bundle.targets, std::nullopt);
}

// One malformed input paired with the whole error message that read_config must return.
struct ErrorCase {
  std::string json;
  std::string expected;
};

// A configuration of `identifier` plus `members`.
std::string with(const std::string& members) {
  return R"({"identifier": "a.b.c", )" + members + "}";
}

// Each expected message is the complete text. The "expected one of" lists show both spellings of
// each key, in the order the reader lists them. Duplicate detection works across spellings and
// within one spelling, in nested records as well as at the top level.
TEST(ConfigReader, Failures) {
  const ErrorCase cases[] = {
      {"{",
       "parse error at line 1, column 2: syntax error while parsing object key - "
       "unexpected end of input; expected string literal"},
      // A number beyond f64 fails like a syntax error instead of escaping as an exception.
      {with(R"("plugins": {"p": 1e999})"), "number overflow parsing '1e999'"},
      {"[]", "invalid type: sequence, expected struct Config"},
      {"{}", "missing field `identifier`"},
      {R"({"identifier": 5})", "invalid type: integer `5`, expected a string"},
      {with(R"("$schema": "x")"),
       "unknown field `$schema`, expected one of `product-name`, `productName`, "
       "`main-binary-name`, `mainBinaryName`, `version`, `identifier`, `app`, `build`, "
       "`bundle`, `plugins`"},
      {with(R"("productName": "a", "product-name": "b")"), "duplicate field `productName`"},
      // A key repeated in the same form is a duplicate too, in every record the reader reads.
      {with(R"("identifier": "x.y.z")"), "duplicate field `identifier`"},
      {with(R"("app": {"windows": [{"width": 1, "width": 2}]})"), "duplicate field `width`"},
      {with(R"("app": {"trayIcon": {"iconPath": "a", "tooltip": "b", "tooltip": "c"}})"),
       "duplicate field `tooltip`"},
      {with(R"("bundle": {"macOS": {}, "macOS": {}})"), "duplicate field `macos`"},
      {with(R"("app": [])"), "invalid type: sequence, expected struct AppConfig"},
      {with(R"("app": {"tray": {}})"),
       "unknown field `tray`, expected one of `windows`, `security`, `tray-icon`, `trayIcon`, "
       "`macos-private-api`, `macOSPrivateApi`, `with-global-arvel`, `withGlobalArvel`, "
       "`enable-gtk-app-id`, `enableGTKAppId`"},
      // The window entries are read by the window reader, with its texts.
      {with(R"("app": {"windows": [{"width": "1200"}]})"),
       "invalid type: string \"1200\", expected f64"},
      {with(R"("app": {"windows": {}})"), "invalid type: map, expected a sequence"},
      {with(R"("app": {"trayIcon": {}})"), "missing field `iconPath`"},
      {with(R"("app": {"trayIcon": {"iconPath": "i", "icon_path": "i"}})"),
       "unknown field `icon_path`, expected one of `id`, `icon-path`, `iconPath`, "
       "`icon-as-template`, `iconAsTemplate`, `menu-on-left-click`, `menuOnLeftClick`, "
       "`show-menu-on-left-click`, `showMenuOnLeftClick`, `title`, `tooltip`"},
      {with(R"("app": {"macOSPrivateApi": "yes"})"),
       "invalid type: string \"yes\", expected a boolean"},
      {with(R"("app": {"security": {"csp": 5}})"),
       "data did not match any variant of untagged enum Csp"},
      {with(R"("app": {"security": {"csp": {"img-src": 5}}})"),
       "data did not match any variant of untagged enum Csp"},
      {with(R"("app": {"security": {"dangerousDisableAssetCspModification": "all"}})"),
       "data did not match any variant of untagged enum DisabledCspModificationKind"},
      {with(R"("app": {"security": {"assetProtocol": {"scope": {"allow": 1}}}})"),
       "data did not match any variant of untagged enum FsScope"},
      {with(R"("app": {"security": {"pattern": "plain"}})"),
       "unknown variant `plain`, expected `brownfield` or `isolation`"},
      {with(R"("app": {"security": {"pattern": "isolation"}})"),
       "invalid type: unit variant, expected struct variant"},
      {with(R"("app": {"security": {"pattern": {"isolation": {}}}})"), "missing field `dir`"},
      {with(R"("app": {"security": {"capabilities": [5]}})"),
       "data did not match any variant of untagged enum CapabilityEntry"},
      {with(R"("app": {"security": {"headers": {"X-Frame-Options": "DENY"}}})"),
       "unknown field `X-Frame-Options`, expected one of `Access-Control-Allow-Credentials`, "
       "`Access-Control-Allow-Headers`, `Access-Control-Allow-Methods`, "
       "`Access-Control-Expose-Headers`, `Access-Control-Max-Age`, "
       "`Cross-Origin-Embedder-Policy`, `Cross-Origin-Opener-Policy`, "
       "`Cross-Origin-Resource-Policy`, `Permission-Policy`, `Service-Worker-Allowed`, "
       "`Timing-Allow-Origin`, `X-Content-Type-Options`, `Arvel-Custom-Header`"},
      {with(R"("app": {"security": {"headers": {"Timing-Allow-Origin": 1}}})"),
       "data did not match any variant of untagged enum HeaderSource"},
      {with(R"("build": {"devUrl": "localhost"})"),
       "invalid value: string \"localhost\", expected relative URL without a base"},
      {with(R"("build": {"devUrl": 3000})"),
       "invalid type: integer `3000`, expected a string representing an URL"},
      {with(R"("build": {"frontendDist": 5})"),
       "data did not match any variant of untagged enum FrontendDist"},
      {with(R"("build": {"beforeDevCommand": {"cwd": "ui"}})"),
       "data did not match any variant of untagged enum BuildCommand"},
      {with(R"("build": {"features": "extra"})"),
       "invalid type: string \"extra\", expected a sequence"},
      {with(R"("bundle": {"targets": ["exe"]})"),
       "data did not match any variant of untagged enum BundleTarget"},
      {with(R"("bundle": {"icon": "icons/32x32.png"})"),
       "invalid type: string \"icons/32x32.png\", expected a sequence"},
      {with(R"("bundle": {"fileAssociations": [{"name": "x"}]})"), "missing field `ext`"},
      {with(R"("bundle": {"linux": {"rpm": {"epoch": -1}}})"),
       "invalid value: integer `-1`, expected u32"},
      {with(R"("bundle": {"macOS": {"dmg": {"windowSize": {"width": 1}}}})"),
       "missing field `height`"},
      {with(R"("bundle": {"macOS": {}, "macos": {}})"), "duplicate field `macos`"},
      {with(R"("bundle": {"windows": {"nsis": {"languages": [1]}}})"),
       "invalid type: integer `1`, expected a string"},
      {with(R"("bundle": {"linux": {"deb": {"files": {"a": 1}}}})"),
       "invalid type: integer `1`, expected path string"},
      {with(R"("plugins": [])"), "invalid type: sequence, expected a map"},
  };
  // SCOPED_TRACE prints the input JSON next to any mismatch, since several cases share a message.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(message(c.json), c.expected);
  }
}

}  // namespace
}  // namespace arvel::config
