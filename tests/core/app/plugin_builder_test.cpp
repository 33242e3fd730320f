// Plugins made with the plugin builder, in an application on the headless shell: the setup that
// runs once although the application initialises every plugin twice, the reserved names, the
// hooks and commands, registration at run time, and the window and web-view hooks' order.
#include "core/app/plugin_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "core/window/window_builder.h"
#include "core/window/window_plugin.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {
namespace {

using ::testing::ElementsAre;

// Returns the built plugin, or null after recording a test failure with the builder's error text,
// so a broken plugin is never dereferenced here and the caller's build fails instead.
std::shared_ptr<Plugin> built(PluginBuilder& builder) {
  auto plugin = builder.build();
  EXPECT_TRUE(plugin) << plugin.error().message();
  return plugin ? *plugin : nullptr;
}

// Context whose access list lets every local page call `commands`.
Context granting(std::initializer_list<std::string_view> commands) {
  // The whole runtime authority is replaced, with empty manifests and an access list granting each
  // full command text such as "plugin:notes|rename" to every local window and web view.
  Context context = test_context();
  acl::ResolvedAccessList access;
  grant_everywhere(access, commands);
  context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
  return context;
}

using PluginBuilderTest = AppFixture;

// Two things are checked: the setup hook runs once, and a value it manages is visible through the
// handle once the build returns.
TEST_F(PluginBuilderTest, SetupRunsOnceWithTheSettingsAlthoughTheBuildInitialisesTwice) {
  int setups = 0;
  nlohmann::json seen;
  PluginBuilder builder("notes");
  builder.setup([&](const AppHandle& app, const nlohmann::json& config) -> Result<void> {
    ++setups;
    seen = config;
    app.manage(std::string("notes ready"));
    return {};
  });
  Context context = test_context();
  context.config.plugins["notes"] = json::Value{{"folder", "inbox"}};
  Builder app_builder;
  app_builder.plugin(built(builder));
  build(std::move(context), std::move(app_builder));
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(seen, (nlohmann::json{{"folder", "inbox"}}));
  EXPECT_EQ(*handle().state<std::string>(), "notes ready");
  // Pumping the loop afterwards must not run setup again, so the count stays at 1.
  pump();
  EXPECT_EQ(setups, 1);
}

// Each case builds its own plugin and application. The error text is "failed to initialize plugin
// `notes`: " followed by either the returned error's message or the thrown exception's what().
TEST_F(PluginBuilderTest, ASetupThatFailsOrThrowsFailsTheBuildNamingThePlugin) {
  const struct {
    std::function<Result<void>()> setup;
    const char* message;
  } cases[] = {
      {[]() -> Result<void> { return std::unexpected(error::Anyhow{"no folder"}); },
       "failed to initialize plugin `notes`: no folder"},
      {[]() -> Result<void> { throw std::runtime_error("disk gone"); },
       "failed to initialize plugin `notes`: disk gone"},
  };
  for (const auto& c : cases) {
    PluginBuilder plugin("notes");
    // The setup hook captures `c` by reference, which is fine because it is only called during
    // this iteration's build.
    plugin.setup([&](const AppHandle&, const nlohmann::json&) { return c.setup(); });
    Builder builder;
    // Builder::build is called directly here because the fixture's build asserts success.
    builder.shell([] { return runtime::headless::HeadlessShell::create(); });
    builder.plugin(built(plugin));
    auto app = builder.build(test_context());
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error().message(), c.message);
  }
}

// Only the exact, case-sensitive names are refused. The second loop shows that "Core",
// "core-extras" and "arvel2" all build.
TEST(PluginBuilderNames, TheFrameworksNamesAreReserved) {
  for (const char* name : {"arvel", "core"}) {
    auto plugin = PluginBuilder(name).build();
    ASSERT_FALSE(plugin) << name;
    EXPECT_EQ(plugin.error().kind(), PluginBuilderError::Kind::ReservedName);
    EXPECT_EQ(plugin.error().name(), name);
    EXPECT_EQ(plugin.error().message(), "plugin name `" + std::string(name) + "` is reserved");
  }
  for (const char* name : {"Core", "core-extras", "arvel2"}) {
    EXPECT_TRUE(PluginBuilder(name).build()) << name;
  }
}

// Every hook of a built plugin, seen through the application that runs it.
TEST_F(PluginBuilderTest, HooksAndCommandsReachThePlugin) {
  std::vector<std::string> heard;
  PluginBuilder builder("notes");
  builder.initialization_script("window.notes = true;", ScriptFrames::AllFrames)
      .on_window_created([&](const Window& window) { heard.push_back("window " + window.label()); })
      .on_webview_created(
          [&](const Webview& webview) { heard.push_back("webview " + webview.label()); })
      .on_navigation([&](const Webview&, const Url& url) {
        // A URL containing "throw" makes the gate throw, and one containing "private" is denied.
        // Every other URL is allowed.
        if (url.as_str().find("throw") != std::string::npos) throw std::runtime_error("bad url");
        return url.as_str().find("private") == std::string::npos;
      })
      .on_page_load([&](const Webview& webview, const PageLoadPayload& payload) {
        // Only Finished loads are recorded, so the Started events never show up in `heard`.
        if (payload.event == runtime::platform::PageLoadEvent::Finished) {
          heard.push_back("loaded " + webview.label() + " " + payload.url.as_str());
        }
      })
      .on_event([&](const AppHandle&, const RunEvent& event) {
        // Only the Ready event is recorded; the many other run events would make the expected list
        // unpredictable.
        if (std::holds_alternative<run_events::Ready>(event)) heard.push_back("ready");
      })
      .command("rename", Execution::Inline,
               params(param::window(), param::value<std::string>("title")),
               [](const Window& window, const std::string& title) {
                 // The window parameter is the calling window, here "main", and "title" is read
                 // from the JSON body.
                 return window.label() + " is now " + title;
               });
  Builder app_builder;
  app_builder.plugin(built(builder));
  // A plugin command's full text is "plugin:" plus the plugin name, a "|", and the command name.
  build(granting({"plugin:notes|rename"}), std::move(app_builder));
  pump();
  pump();

  auto webview = native_webview();
  ASSERT_TRUE(webview);
  const auto& scripts = webview->initialization_scripts();
  EXPECT_TRUE(std::any_of(scripts.begin(), scripts.end(), [](const auto& script) {
    return script.source == "window.notes = true;" && !script.for_main_frame_only;
  }));
  // The command's string result comes back JSON-encoded behind the "ok:" verdict.
  EXPECT_EQ(invoke_main("plugin:notes|rename", R"({"title":"Ideas"})"),
            R"(ok:"main is now Ideas")");

  // The plugin's navigation gate; a gate that throws denies.
  EXPECT_TRUE(webview->navigate("arvel://localhost/public.html"));
  // navigate returns false when the plugin's gate denies, so neither this page nor the next one
  // produces a load.
  EXPECT_FALSE(webview->navigate("arvel://localhost/private.html"));
  EXPECT_FALSE(webview->navigate("arvel://localhost/throw.html"));
  // This pump delivers the page-load events of public.html, the only navigation that was allowed.
  pump();
  // The setup step creates the window before the plugins hear that the loop is ready.
  EXPECT_THAT(heard,
              ElementsAre("window main", "webview main", "ready", "loaded main arvel://localhost",
                          "loaded main arvel://localhost/public.html"));
}

// Window and web-view hooks run once the window or web view is registered, plugin by plugin in
// store order: for a window built with its web view, every window hook before any web-view hook.
TEST_F(PluginBuilderTest, WindowAndWebviewHooksRunInStoreOrder) {
  std::vector<std::string> heard;
  Builder app_builder;
  // The plugins are added in the order "first", then "second", and that is the store order the
  // hooks follow.
  for (const char* name : {"first", "second"}) {
    PluginBuilder plugin(name);
    plugin
        .on_window_created([&heard, name, this](const Window& window) {
          // Registered before the hook runs.
          EXPECT_TRUE(handle().get_window(window.label()));
          heard.push_back(std::string(name) + " window " + window.label());
        })
        .on_webview_created([&heard, name, this](const Webview& webview) {
          EXPECT_TRUE(handle().get_webview(webview.label()));
          heard.push_back(std::string(name) + " webview " + webview.label());
        });
    app_builder.plugin(built(plugin));
  }
  // Building creates "main" together with its web view, so each plugin sees one window hook and
  // one web-view hook.
  build(test_context(), std::move(app_builder));
  pump();
  EXPECT_THAT(heard, ElementsAre("first window main", "second window main", "first webview main",
                                 "second webview main"));
  // The tools window below is built without a web view, so it can fire only window hooks.
  heard.clear();
  // A window alone, from another thread.
  std::thread([&] { ASSERT_TRUE(WindowBuilder(handle(), "tools").build()); }).join();
  // No pump comes between the join and this check, so both window hooks have run by the time build
  // returns on the worker thread.
  EXPECT_THAT(heard, ElementsAre("first window tools", "second window tools"));
}

TEST_F(PluginBuilderTest, APluginRegisteredWhileRunningIsInitialisedOnceAndReplacesItsNamesake) {
  // The grant exists before any "notes" plugin does, so the first invoke fails in the plugin
  // lookup and not at the access check.
  build(granting({"plugin:notes|version"}));
  pump();
  int setups = 0;
  // Each call builds a fresh "notes" plugin. Its setup bumps the shared counter, and its version
  // command returns the captured number.
  auto make = [&](int version) {
    PluginBuilder plugin("notes");
    plugin
        .setup([&](const AppHandle&, const nlohmann::json&) -> Result<void> {
          ++setups;
          return {};
        })
        .command("version", Execution::Inline, params(), [version] { return version; });
    return built(plugin);
  };
  EXPECT_EQ(invoke_main("plugin:notes|version"), R"(error:"plugin notes not found")");
  // Registration at run time initialises the plugin at once: the count is 1 without any pump.
  ASSERT_TRUE(handle().plugin(make(1)));
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(invoke_main("plugin:notes|version"), "ok:1");

  // Registering a namesake runs its setup too, and its command then answers 2.
  ASSERT_TRUE(handle().plugin(make(2)));
  EXPECT_EQ(setups, 2);
  EXPECT_EQ(invoke_main("plugin:notes|version"), "ok:2");
  // The store keeps one "notes" entry, and it is the last one, so the replacement does not stay in
  // its predecessor's place.
  const auto names = handle().manager().plugins().names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "notes"), 1);
  EXPECT_EQ(names.back(), "notes");

  PluginBuilder broken("notes");
  broken.setup([](const AppHandle&, const nlohmann::json&) -> Result<void> {
    return std::unexpected(error::Anyhow{"no folder"});
  });
  // A setup failure at run time is reported with the same text as at build time, and nothing is
  // replaced.
  auto refused = handle().plugin(built(broken));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "failed to initialize plugin `notes`: no folder");
  // The plugin that was there stays.
  EXPECT_EQ(invoke_main("plugin:notes|version"), "ok:2");
}

}  // namespace
}  // namespace arvel::testing
