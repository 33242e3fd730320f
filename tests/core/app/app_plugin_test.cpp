// The "app" plugin through a whole application on the headless shell: identity, application-wide
// actions, the default window icon as an image resource, data stores, and the bundle type that
// a packaging step writes into the finished executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/app_plugin.h"
#include "core/manager/app_manager.h"
#include "tests/core/app_fixture.h"
#include "tools/bundle_type/bundle_stamp.h"

namespace arvel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A 32x32 RGBA buffer (4096 bytes) where each byte is its index truncated to 8 bits, e.g. byte 5
// is 5 and byte 257 is 1. It is what bytes[5] == 5 checks later, and its static storage outlives
// any application that uses it as an icon.
constexpr std::array<std::uint8_t, 32 * 32 * 4> k_icon_pixels = [] {
  std::array<std::uint8_t, 32 * 32 * 4> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
  return pixels;
}();

class AppPluginTest : public testing::AppFixture {
 protected:
  // Builds the application on the headless shell, optionally with the pixel buffer as the default
  // window icon, and grants exactly the commands these tests call.
  void start(bool with_icon) {
    Context context = testing::test_context();
    if (with_icon) context.default_window_icon = Image::borrowed(k_icon_pixels, 32, 32);
    acl::ResolvedAccessList access;
    // Includes the image, webview and window commands as well, because the icon and data-store
    // tests reach them through the same application.
    testing::grant_everywhere(
        access,
        {"plugin:app|version", "plugin:app|name", "plugin:app|arvel_version",
         "plugin:app|identifier", "plugin:app|bundle_type", "plugin:app|app_show",
         "plugin:app|app_hide", "plugin:app|default_window_icon", "plugin:app|set_app_theme",
         "plugin:app|set_dock_visibility", "plugin:app|fetch_data_store_identifiers",
         "plugin:app|remove_data_store", "plugin:app|register_listener",
         "plugin:app|remove_listener", "plugin:image|size", "plugin:image|rgba",
         "plugin:webview|create_webview_window", "plugin:window|destroy"});
    // No manifests are given; the resolved access list alone decides which commands pass.
    context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
    build(std::move(context));
    pump();
    // A failed ASSERT inside this helper only leaves start(); the calling test keeps running
    // afterwards.
    ASSERT_TRUE(native_webview());
  }
};

TEST_F(AppPluginTest, AnswersTheApplicationsIdentity) {
  start(false);
  // Each answer is "ok:" or "error:" followed by the JSON value, so the expected strings carry the
  // JSON quoting.
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:app|name", R"(ok:"Test")"},
      {"plugin:app|version", R"(ok:"1.0.0")"},
      {"plugin:app|arvel_version", R"(ok:"2.9.5")"},
      {"plugin:app|identifier", R"(ok:"dev.arvel.test")"},
      {"plugin:app|bundle_type", R"(ok:"app")"},
      // Granted, but without a handler on this platform: the plugin does not know the command.
      {"plugin:app|register_listener", R"(error:"Command register_listener not found")"},
      {"plugin:app|remove_listener", R"(error:"Command remove_listener not found")"},
  };
  // The command is appended to any failure message so a broken row can be identified.
  for (const auto& [command, expected] : cases) EXPECT_EQ(invoke_main(command), expected) << command;
}

TEST_F(AppPluginTest, ShowsHidesAndStylesTheApplication) {
  start(false);
  // app_hide and app_show flip the loop's hidden flag, and each call answers with a null value.
  EXPECT_EQ(invoke_main("plugin:app|app_hide"), "ok:null");
  EXPECT_TRUE(loop().is_application_hidden());
  EXPECT_EQ(invoke_main("plugin:app|app_show"), "ok:null");
  EXPECT_FALSE(loop().is_application_hidden());

  using runtime::platform::Theme;
  // The rows run in order and each one overwrites the last. "DaRk" shows that names match in any
  // case, and "sepia" shows that an unknown name becomes Light. A null theme or a missing key
  // clears the theme to nullopt, which is visible only because a set theme comes before each of
  // them.
  const std::pair<const char*, std::optional<Theme>> themes[] = {
      {R"({"theme":"DaRk"})", Theme::Dark}, {R"({"theme":"light"})", Theme::Light},
      {R"({"theme":"sepia"})", Theme::Light}, {R"({"theme":null})", std::nullopt},
      {R"({"theme":"dark"})", Theme::Dark}, {"{}", std::nullopt}};
  for (const auto& [body, theme] : themes) {
    EXPECT_EQ(invoke_main("plugin:app|set_app_theme", body), "ok:null") << body;
    EXPECT_EQ(loop().app_theme(), theme) << body;
  }
  // A theme of the wrong JSON type is an argument error naming both the argument and the command,
  // not a fallback to Light.
  EXPECT_EQ(invoke_main("plugin:app|set_app_theme", R"({"theme":1})"),
            "error:\"invalid args `theme` for command `set_app_theme`: invalid type: integer `1`, "
            "expected a string\"");

  EXPECT_EQ(invoke_main("plugin:app|set_dock_visibility", R"({"visible":false})"), "ok:null");
  EXPECT_FALSE(loop().dock().visible);
  // A string is not accepted where a boolean is expected; the quotes around "no" come back escaped
  // inside the error string.
  EXPECT_EQ(invoke_main("plugin:app|set_dock_visibility", R"({"visible":"no"})"),
            "error:\"invalid args `visible` for command `set_dock_visibility`: invalid type: "
            "string \\\"no\\\", expected a boolean\"");
}

TEST_F(AppPluginTest, ListsAndRemovesDataStores) {
  start(false);
  runtime::platform::DataStoreIdentifier id{};
  // Fills every byte with 200 + i % 50; with the 16-byte identifier that the length error below
  // demands, this gives 200 through 215.
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(200 + i % 50);
  loop().add_data_store(id);
  // The same Json form is used both for the expected listing and for the removal argument, so the
  // test does not depend on how an identifier is encoded.
  const Json uuid = id;
  EXPECT_EQ(invoke_main("plugin:app|fetch_data_store_identifiers"), "ok:" + Json::array({uuid}).dump());
  const std::string body = Json{{"uuid", uuid}}.dump();
  EXPECT_EQ(invoke_main("plugin:app|remove_data_store", body), "ok:null");
  EXPECT_TRUE(loop().data_stores().empty());
  // The web view layer's failure is the command's.
  EXPECT_TRUE(invoke_main("plugin:app|remove_data_store", body).starts_with("error:"));
  // An identifier of the wrong length is rejected while the arguments are read, before any store
  // is touched.
  EXPECT_EQ(invoke_main("plugin:app|remove_data_store", R"({"uuid":[1,2,3]})"),
            "error:\"invalid args `uuid` for command `remove_data_store`: invalid length 3, "
            "expected an array of length 16\"");
}

// A web view with a data store identifier makes its store exist; the store is not removed while
// the web view lives.
TEST_F(AppPluginTest, AWebviewsDataStoreIsListedAndKeptWhileItLives) {
  start(false);
  runtime::platform::DataStoreIdentifier id{};
  // Only the first and last bytes are set, so the identifier is recognisable in the listing.
  id[0] = 0xab;
  id[15] = 0x01;
  const Json uuid = id;
  const Json options = {{"label", "stored"}, {"dataStoreIdentifier", uuid}};
  // Creating the window only queues the work; the pump() after it lets the web view and its data
  // store come into being.
  ASSERT_EQ(invoke_main("plugin:webview|create_webview_window", Json{{"options", options}}.dump()),
            "ok:null");
  pump();
  EXPECT_EQ(invoke_main("plugin:app|fetch_data_store_identifiers"),
            "ok:" + Json::array({uuid}).dump());
  const std::string body = Json{{"uuid", uuid}}.dump();
  // The store is in use by the live web view, so removal fails with the runtime's error text.
  EXPECT_EQ(invoke_main("plugin:app|remove_data_store", body),
            "error:\"runtime error: failed to remove data store\"");
  EXPECT_EQ(invoke_main("plugin:window|destroy", R"({"label":"stored"})"), "ok:null");
  // Destroying the window completes only when the loop runs, and only then can the store be
  // removed and the listing become empty.
  pump();
  EXPECT_EQ(invoke_main("plugin:app|remove_data_store", body), "ok:null");
  EXPECT_EQ(invoke_main("plugin:app|fetch_data_store_identifiers"), "ok:[]");
}

TEST_F(AppPluginTest, DefaultWindowIconBecomesANewImageEachTime) {
  start(true);
  // Each call wraps the same icon in a new image resource, so the two resource ids differ while
  // both describe a 32x32 image.
  const Json first = ok_from(native_webview(), "plugin:app|default_window_icon");
  const Json second = ok_from(native_webview(), "plugin:app|default_window_icon");
  ASSERT_TRUE(first.is_number() && second.is_number());
  EXPECT_NE(first, second);
  for (const Json& rid : {first, second}) {
    EXPECT_EQ(invoke_main("plugin:image|size", Json{{"rid", rid}}.dump()),
              R"(ok:{"width":32,"height":32})");
  }
  const Json bytes = ok_from(native_webview(), "plugin:image|rgba", Json{{"rid", first}}.dump());
  // The rgba command returns every byte of the icon, 4096 in all, with the pattern kept, as
  // bytes[5] shows.
  EXPECT_EQ(bytes.size(), k_icon_pixels.size());
  EXPECT_EQ(bytes[5], 5);
}

TEST_F(AppPluginTest, NoDefaultWindowIconAnswersNull) {
  start(false);
  EXPECT_EQ(invoke_main("plugin:app|default_window_icon"), "ok:null");
}

// Run in a copy of this executable by the test below: prints what the bundle_type command answers.
TEST_F(AppPluginTest, BundleTypeProbe) {
  // Skipped in normal runs; it does its work only when the parent test launches a stamped copy
  // with the variable set.
  if (std::getenv("ARVEL_BUNDLE_TYPE_PROBE") == nullptr) GTEST_SKIP() << "run by BundleTypeIsWhatThePackagerWrote";
  start(false);
  // Prints the line the parent test searches its captured output for.
  std::printf("bundle_type answer=%s\n", invoke_main("plugin:app|bundle_type").c_str());
}

// A packaging step rewrites the marker in the finished executable; the program then reports it.
TEST(BundleType, IsWhatThePackagerWrote) {
  // Reads the running executable through /proc, so this test depends on Linux.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // The process id in the directory name keeps parallel runs of this test from sharing copies.
  const fs::path dir = fs::temp_directory_path() / ("arvel-bundle-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // With no marker, the unstamped copy must read "UNK" and report "app". "MSI" maps to msi and
  // "APP" maps to appimage. "MSIX" can be stamped but is not a known marker, so the copy reports
  // "app".
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, R"(ok:"app")"}, {"MSI", R"(ok:"msi")"}, {"APP", R"(ok:"appimage")"},
      {"MSIX", R"(ok:"app")"}};
  int n = 0;
  for (const auto& [marker, expected] : cases) {
    // Each case gets its own copy, so a marker stamped in one case never leaks into another.
    const fs::path copy = dir / ("program-" + std::to_string(n++));
    fs::copy_file(self, copy, fs::copy_options::overwrite_existing);
    if (marker) {
      auto stamped = tools::stamp_bundle_type(copy.string(), *marker);
      ASSERT_TRUE(stamped) << stamped.error();
      // Reading the marker back confirms the stamp landed before the copy is run.
      EXPECT_EQ(tools::read_bundle_type(copy.string()), *marker);
    } else {
      EXPECT_EQ(tools::read_bundle_type(copy.string()), "UNK");
    }
    // The filter runs only the probe test in the copy, timeout bounds a hung child at 60 seconds,
    // and 2>&1 brings stderr into the captured output for the failure message.
    const std::string command = "ARVEL_BUNDLE_TYPE_PROBE=1 timeout 60 '" + copy.string() +
                                "' --gtest_filter=AppPluginTest.BundleTypeProbe 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    // pclose gives the child's exit status; a zero status means the probe ran and passed, while a
    // timeout or a test failure makes it non-zero.
    EXPECT_EQ(::pclose(pipe), 0) << output;
    EXPECT_NE(output.find("bundle_type answer=" + expected + "\n"), std::string::npos)
        << (marker ? *marker : "as built") << ":\n" << output;
  }
  // A 17-character marker must be refused; the unstamped first copy is reused as the target.
  EXPECT_FALSE(tools::stamp_bundle_type((dir / "program-0").string(), std::string(17, 'X')));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace arvel
