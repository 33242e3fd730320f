/*
 * Drives the application builder and its handle through the headless fixture, from build through
 * setup to teardown. Most tests build from test_context(), pump() the loop so setup can create the
 * configured windows, then inspect handle() and loop(). CountingPlugin counts its initialize calls
 * and can be told to fail, which the plugin-replacement and failed-build tests use. Log capture,
 * custom URI schemes and a recording asset store make visible the fallback chain for assets, the
 * access checks on local content, and the order in which assets and the setup hook run.
 */
#include <gtest/gtest.h>

#include "core/manager/window_manager.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"
#include "utils/log.h"

namespace arvel::testing {
namespace {

using runtime::platform::HttpRequest;
using runtime::platform::HttpResponse;

// A plugin with a settable name and an optional failure message. A non-empty message makes
// initialize() fail with that text, and the counter includes failed calls.
class CountingPlugin : public Plugin {
 public:
  CountingPlugin(std::string name, std::string failure = {})
      : m_name(std::move(name)), m_failure(std::move(failure)) {}
  [[nodiscard]] std::string name() const override { return m_name; }
  Result<void> initialize(const AppHandle&, const nlohmann::json&) override {
    // The counter is bumped before the failure check, so a failing plugin still records its
    // attempt.
    ++initializations;
    if (!m_failure.empty()) return std::unexpected(error::Anyhow{m_failure});
    return {};
  }
  int initializations = 0;

 private:
  std::string m_name;
  std::string m_failure;
};

using AppTest = AppFixture;

TEST_F(AppTest, RegistersTheCorePluginsInTheirOrder) {
  build(test_context());
  // The core plugins come in this fixed order, with the channel plugin registered last.
  EXPECT_EQ(handle().manager().plugins().names(),
            (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources",
                                      "image", "menu", "tray", "__ARVEL_CHANNEL__"}));
}

TEST_F(AppTest, ASecondPluginOfTheSameNameReplacesTheFirstAtTheEnd) {
  auto first = std::make_shared<CountingPlugin>("custom");
  auto second = std::make_shared<CountingPlugin>("custom");
  Builder builder;
  // "other" sits between the two plugins named "custom", so the result shows the later one
  // replacing the earlier and moving to the end, not taking its old place.
  builder.plugin(first).plugin(std::make_shared<CountingPlugin>("other")).plugin(second);
  build(test_context(), std::move(builder));
  const auto names = handle().manager().plugins().names();
  EXPECT_EQ(names.back(), "custom");
  EXPECT_EQ(std::count(names.begin(), names.end(), "custom"), 1);
  EXPECT_EQ(handle().manager().plugins().find("custom"), second);
  // Initialised when registered and again when the store starts.
  EXPECT_EQ(second->initializations, 2);
}

TEST_F(AppTest, APluginThatFailsToInitializeFailsTheBuild) {
  Builder builder;
  // This test calls builder.build directly instead of the fixture's build(), so it must supply the
  // headless shell itself.
  builder.shell([] { return runtime::headless::HeadlessShell::create(); });
  builder.plugin(std::make_shared<CountingPlugin>("broken", "no database"));
  auto app = builder.build(test_context());
  ASSERT_FALSE(app);
  // The plugin's own error is wrapped with the plugin's name.
  EXPECT_EQ(app.error().message(), "failed to initialize plugin `broken`: no database");
}

TEST_F(AppTest, StateIsManagedOncePerType) {
  build(test_context());
  // Env is already managed by build(). A second Env is refused and the first is kept, a new type
  // such as std::string is accepted, and try_state gives null for a type never managed.
  const auto env = handle().state<Env>();
  ASSERT_FALSE(env->args.empty());
  EXPECT_FALSE(handle().manage(Env{{"other"}}));
  EXPECT_EQ(handle().state<Env>()->args, env->args);
  EXPECT_TRUE(handle().manage(std::string("text")));
  EXPECT_EQ(*handle().try_state<std::string>(), "text");
  EXPECT_EQ(handle().try_state<int>(), nullptr);
}

TEST_F(AppTest, SetupCreatesTheConfiguredWindowsThatAskForIt) {
  Context context = test_context();
  config::WindowConfig hidden;
  hidden.label = "later";
  // A configured window with create set to false is skipped at setup, so only main exists
  // afterwards.
  hidden.create = false;
  context.config.app.windows.push_back(hidden);
  build(std::move(context));
  pump();
  EXPECT_TRUE(handle().get_window("main"));
  EXPECT_TRUE(handle().get_webview("main"));
  EXPECT_FALSE(handle().get_window("later"));
  EXPECT_EQ(loop().windows().size(), 1u);
  EXPECT_TRUE(handle().get_window("main")->is_webview_window());
}

TEST_F(AppTest, LabelsMustBeValidAndUnique) {
  build(test_context());
  pump();
  // A duplicate label is refused by the application itself, while a malformed label is refused by
  // the runtime, whose message carries the "runtime error:" prefix.
  auto duplicate = WindowBuilder(handle(), "main").build();
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message(), "a window with label `main` already exists");
  auto invalid = WindowBuilder(handle(), "has space").build();
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message(),
            "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, "
            "`:` and `_`.");
  // Neither failed build left a window behind, and main still has its title.
  EXPECT_EQ(loop().windows().size(), 1u);
  // The first window is untouched.
  EXPECT_EQ(*handle().get_window("main")->dispatcher().get(&runtime::platform::NativeWindow::title),
            "Test");
}

TEST_F(AppTest, ADestroyedWindowLeavesTheRegistriesAndFreesItsLabel) {
  build(test_context());
  pump();
  // A second window keeps the application alive when main goes.
  auto other = WindowBuilder(handle(), "other").build();
  ASSERT_TRUE(other);
  // Destruction goes through the window's dispatcher and completes only when the next pump() runs.
  ASSERT_TRUE(handle().get_window("main")->dispatcher().destroy());
  pump();
  EXPECT_FALSE(handle().get_window("main"));
  EXPECT_FALSE(handle().get_webview("main"));
  // Once main is gone from both registries, its label is free and a new window with a web view can
  // take it.
  auto again = WindowBuilder(handle(), "main")
                   .with_webview(WebviewBuilder("main", config::default_webview_url()))
                   .build();
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_TRUE(handle().get_webview("main"));
}

// An application dropped before its loop ended (never pumped, or running with windows, web views,
// the default menu and a command answered) releases its manager and all the manager holds.
TEST_F(AppTest, ADroppedApplicationReleasesItsManager) {
  // Runs the same drop check twice: once for an application never pumped, once for one that
  // created a second web view and answered a command.
  for (const bool ran : {false, true}) {
    build(test_context());
    // A weak_ptr observes the manager without keeping it alive, so expired() shows whether the
    // drop released it.
    std::weak_ptr<AppManager> manager = handle().manager_ptr();
    if (ran) {
      pump();
      ASSERT_TRUE(WindowBuilder(handle(), "other")
                      .with_webview(WebviewBuilder("other", config::default_webview_url()))
                      .build());
      pump();
      // Refused by the empty access list, answered all the same.
      EXPECT_TRUE(invoke_main("plugin:app|version").starts_with("error:"));
    }
    drop();
    EXPECT_TRUE(manager.expired()) << (ran ? "after running" : "never pumped");
  }
}

TEST_F(AppTest, TheEmptyStoreAnswersTheFirstPageWith500) {
  build(test_context());
  pump();
  auto webview = native_webview();
  ASSERT_TRUE(webview);
  // The first window's default URL is the app's own scheme at localhost.
  EXPECT_EQ(webview->url(), "arvel://localhost");

  // The log sink is installed only around the request, so only the lookup's debug lines are
  // captured.
  auto sink = log::CapturingSink::install();
  HttpRequest request;
  request.uri = "arvel://localhost";
  auto result = webview->request("arvel://localhost", request);
  sink->uninstall();
  ASSERT_TRUE(result);
  // Even the failure response is plain text and keeps the CORS origin header.
  EXPECT_EQ(result->status, 500);
  EXPECT_EQ(std::string(result->body.begin(), result->body.end()), "asset not found: index.html");
  EXPECT_EQ(result->header("Access-Control-Allow-Origin"), "arvel://localhost");
  EXPECT_EQ(result->header("Content-Type"), "text/plain");
  // The four keys were tried: the path, then three fallbacks.
  EXPECT_TRUE(sink->contains(log::Level::Debug,
                             "Asset `index.html` not found; fallback to index.html.html"));
  EXPECT_TRUE(sink->contains(log::Level::Debug,
                             "Asset `index.html` not found; fallback to index.html/index.html"));
  EXPECT_TRUE(sink->contains(log::Level::Debug,
                             "Asset `index.html` not found; fallback to index.html"));
}

// A scheme the application registers while it is built serves the first window's page, and the
// page's commands count as the application's own (local), like any registered scheme's.
TEST_F(AppTest, ASchemeRegisteredThroughTheBuilderServesTheFirstPageAsLocalContent) {
  Context context = test_context();
  // The first window is pointed at a scheme that only the builder below registers.
  context.config.app.windows.front().url = config::WebviewUrl::parse("notes://localhost/home");
  acl::ResolvedAccessList access;
  grant_everywhere(access, {"plugin:app|version"});
  context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
  Builder builder;
  // The handler echoes the web view's label and the requested URI, showing which web view asked
  // and that the full URI reaches it.
  builder.register_uri_scheme_protocol(
      "notes", [](const AppHandle&, const std::string& webview, const HttpRequest& request) {
        HttpResponse response;
        const std::string body = webview + " asked for " + request.uri;
        response.body.assign(body.begin(), body.end());
        return response;
      });
  build(std::move(context), std::move(builder));
  pump();
  auto webview = native_webview();
  ASSERT_TRUE(webview);
  EXPECT_EQ(webview->url(), "notes://localhost/home");
  HttpRequest page;
  page.uri = "notes://localhost/home";
  auto answer = webview->request("notes://localhost/home", page);
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()),
            "main asked for notes://localhost/home");

  // The access list grants the command to local pages only.
  for (const auto& [origin, verdict] :
       {std::pair{"notes://localhost", "ok"}, std::pair{"other://localhost", "error"}}) {
    HttpRequest request;
    request.method = "POST";
    // These headers mirror a page's IPC call. The invoke key must be the registry's own, and only
    // the Origin differs between the two runs.
    request.headers = {{"Content-Type", "application/json"},
                       {"Arvel-Invoke-Key", handle().manager().webviews().invoke_key()},
                       {"Origin", origin},
                       {"Arvel-Callback", "1"},
                       {"Arvel-Error", "2"}};
    // The command name is percent-encoded in the path (":" as %3A, "|" as %7C).
    auto future = webview->request_async("ipc://localhost/plugin%3Aapp%7Cversion", request);
    // The answer is produced on the loop, so the test pumps up to 1000 times with 5 ms waits until
    // the future is ready.
    for (int i = 0;
         i < 1000 && future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready;
         ++i) {
      pump();
    }
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << origin;
    auto result = future.get();
    ASSERT_TRUE(result) << origin;
    // The verdict travels in the Arvel-Response header, not in the status.
    EXPECT_EQ(result->header("Arvel-Response"), verdict) << origin;
  }
}

// An asset store of the application's own is set up once the configured windows exist and before
// the setup hook runs.
TEST_F(AppTest, TheAssetStoreIsSetUpAfterTheWindowsAndBeforeTheSetupHook) {
  struct RecordingAssets final : Assets {
    explicit RecordingAssets(std::vector<std::string>& log) : log(log) {}
    void setup(const AppHandle& app) override {
      // Records whether main already exists when setup() is called, which is the ordering under
      // test.
      log.push_back(app.get_window("main") ? "assets after main" : "assets before main");
    }
    std::optional<std::vector<std::uint8_t>> get(const AssetKey&) const override { return {}; }
    std::vector<AssetEntry> iter() const override { return {}; }
    std::vector<CspHash> csp_hashes(const AssetKey&) const override { return {}; }
    std::vector<std::string>& log;
  };
  std::vector<std::string> log;
  Builder builder;
  builder.setup([&](App&) -> Result<void> {
    log.push_back("setup hook");
    return {};
  });
  build(test_context(std::make_unique<RecordingAssets>(log)), std::move(builder));
  // build() runs neither the asset setup nor the hook; both wait for the loop.
  EXPECT_TRUE(log.empty());
  pump();
  pump();
  // Asset setup sees main already created and comes before the setup hook.
  EXPECT_EQ(log, (std::vector<std::string>{"assets after main", "setup hook"}));
}

}  // namespace
}  // namespace arvel::testing
