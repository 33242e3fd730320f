// Plugin hooks and the application callback are the program's own code: they may build windows
// and read the plugin store while the framework is calling them, and what they throw stays with
// them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ipc/invoke.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"
#include "tests/support/watchdog.h"
#include "utils/log.h"

namespace arvel::testing {
namespace {

using runtime::platform::PageLoadEvent;

// A plugin whose hooks are what the test sets; a hook left empty does what the default does.
class ScriptedPlugin : public Plugin {
 public:
  explicit ScriptedPlugin(std::string name) : m_name(std::move(name)) {}

  [[nodiscard]] std::string name() const override { return m_name; }
  Result<void> initialize(const AppHandle& app, const nlohmann::json&) override {
    if (initialize_hook) initialize_hook(app);
    return {};
  }
  [[nodiscard]] std::optional<runtime::InitializationScript> initialization_script()
      const override {
    if (script_hook) return script_hook();
    return std::nullopt;
  }
  bool on_navigation(const Webview& webview, const Url& url) override {
    return navigation_hook ? navigation_hook(webview, url) : true;
  }
  void on_page_load(const Webview& webview, const PageLoadPayload& payload) override {
    if (page_load_hook) page_load_hook(webview, payload);
  }
  void on_event(const AppHandle& app, const RunEvent& event) override {
    if (event_hook) event_hook(app, event);
  }
  bool extend_api(Invoke& invoke) override { return command_hook ? command_hook(invoke) : false; }

  std::function<void(const AppHandle&)> initialize_hook;
  std::function<std::optional<runtime::InitializationScript>()> script_hook;
  std::function<bool(const Webview&, const Url&)> navigation_hook;
  std::function<void(const Webview&, const PageLoadPayload&)> page_load_hook;
  std::function<void(const AppHandle&, const RunEvent&)> event_hook;
  std::function<bool(Invoke&)> command_hook;

 private:
  std::string m_name;
};

// Builds a window with its web view; a failure fails the test.
void open_window(const AppHandle& app, const std::string& label) {
  auto window = WindowBuilder(app, label)
                    .with_webview(WebviewBuilder(label, config::default_webview_url()))
                    .build();
  EXPECT_TRUE(window) << label << ": " << window.error().message();
}

bool is_finished_load_of(const Webview& webview, const PageLoadPayload& payload,
                         std::string_view label) {
  return webview.label() == label && payload.event == PageLoadEvent::Finished;
}

class PluginHooksTest : public AppFixture {
 protected:
  void pump_until(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) pump();
    EXPECT_TRUE(done());
  }
};

// Building a window prepares its web view, which reads every plugin's scripts from the store: a
// hook that did so while the store was locked for it would wait for itself for ever.
TEST_F(PluginHooksTest, HooksAndTheRunCallbackMayBuildWindowsAndReadTheStore) {
  const Watchdog watchdog("plugin hooks that build windows");
  auto plugin = std::make_shared<ScriptedPlugin>("opener");
  std::vector<std::string> names_seen_at_init;
  plugin->initialize_hook = [&](const AppHandle& app) {
    names_seen_at_init = app.manager().plugins().names();
  };
  plugin->event_hook = [](const AppHandle& app, const RunEvent& event) {
    if (std::holds_alternative<run_events::Ready>(event)) open_window(app, "from-ready");
  };
  plugin->page_load_hook = [](const Webview& webview, const PageLoadPayload& payload) {
    if (is_finished_load_of(webview, payload, "main")) {
      open_window(webview.app_handle(), "from-page-load");
    }
  };
  Builder builder;
  builder.plugin(plugin);
  build(test_context(), std::move(builder));
  EXPECT_FALSE(names_seen_at_init.empty());

  // The application callback builds one too, and adds a plugin-visible listener meanwhile.
  bool callback_opened = false;
  auto callback = [&](const AppHandle& app, const RunEvent& event) {
    if (!std::holds_alternative<run_events::Ready>(event) || callback_opened) return;
    callback_opened = true;
    open_window(app, "from-callback");
    EXPECT_TRUE(app.listen_any("later", [](const Event&) {}));
  };
  for (int i = 0; i < 200 && !handle().get_window("from-page-load"); ++i) app().pump(callback);

  for (const char* label : {"main", "from-ready", "from-callback", "from-page-load"}) {
    EXPECT_TRUE(handle().get_window(label)) << label;
    EXPECT_TRUE(handle().get_webview(label)) << label;
  }
}

// Every hook of one plugin throws; a second plugin after it still gets every hook, the request
// to the thrower is rejected with the exception's text, and the application goes on.
TEST_F(PluginHooksTest, AHookThatThrowsIsLoggedAndTheRestGoesOn) {
  auto sink = log::CapturingSink::install();
  auto thrower = std::make_shared<ScriptedPlugin>("thrower");
  auto witness = std::make_shared<ScriptedPlugin>("witness");
  auto boom = [](const char* what) { throw std::runtime_error(what); };
  thrower->script_hook = [&]() -> std::optional<runtime::InitializationScript> {
    boom("no script");
    return std::nullopt;
  };
  thrower->navigation_hook = [&](const Webview&, const Url& url) -> bool {
    if (url.as_str().ends_with("/elsewhere")) throw 7;
    return true;
  };
  thrower->page_load_hook = [&](const Webview&, const PageLoadPayload&) { boom("no load"); };
  thrower->event_hook = [&](const AppHandle&, const RunEvent&) { boom("no event"); };
  thrower->command_hook = [&](Invoke&) -> bool {
    boom("the command blew up");
    return true;
  };

  int witnessed_events = 0;
  int witnessed_loads = 0;
  witness->script_hook = [] {
    return std::optional(runtime::InitializationScript{"window.witnessed = true;", true});
  };
  witness->event_hook = [&](const AppHandle&, const RunEvent&) { ++witnessed_events; };
  witness->page_load_hook = [&](const Webview&, const PageLoadPayload&) { ++witnessed_loads; };
  witness->command_hook = [](Invoke& invoke) {
    invoke.resolver.resolve("witnessed");
    return true;
  };

  Context context = test_context();
  acl::ResolvedAccessList access;
  grant_everywhere(access, {"plugin:thrower|anything", "plugin:witness|anything"});
  context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
  Builder builder;
  builder.plugin(thrower).plugin(witness);
  build(std::move(context), std::move(builder));
  // The application's own page-load handler throws too; the plugins still see every load.
  handle().manager().webviews().set_on_page_load(
      [](const Webview&, const PageLoadPayload&) { throw std::runtime_error("app load"); });
  pump_until([&] { return witnessed_loads >= 2; });  // started and finished
  EXPECT_GT(witnessed_events, 0);

  auto webview = native_webview();
  ASSERT_TRUE(webview);
  const auto& scripts = webview->initialization_scripts();
  EXPECT_TRUE(std::any_of(scripts.begin(), scripts.end(), [](const auto& s) {
    return s.source.find("window.witnessed = true;") != std::string::npos;
  }));
  // A navigation hook that throws has not allowed the navigation.
  EXPECT_FALSE(webview->navigate("arvel://localhost/elsewhere"));

  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(invoke_main("plugin:thrower|anything"), "error:\"the command blew up\"");
  }
  EXPECT_EQ(invoke_main("plugin:witness|anything"), "ok:\"witnessed\"");

  sink->uninstall();
  auto logged = [&](std::string_view text) { return sink->contains(log::Level::Error, text); };
  EXPECT_TRUE(logged("the initialization_script hook of plugin `thrower` threw: no script"));
  EXPECT_TRUE(logged("the on_navigation hook of plugin `thrower` threw: unknown exception"));
  EXPECT_TRUE(logged("the on_page_load hook of plugin `thrower` threw: no load"));
  EXPECT_TRUE(logged("the application's page-load handler threw: app load"));
  EXPECT_TRUE(logged("the on_event hook of plugin `thrower` threw: no event"));
  EXPECT_TRUE(logged("the command handler of plugin `thrower` threw: the command blew up"));
}

TEST_F(PluginHooksTest, AnInitializeThatThrowsFailsTheBuildWithItsText) {
  auto plugin = std::make_shared<ScriptedPlugin>("broken");
  plugin->initialize_hook = [](const AppHandle&) { throw std::runtime_error("no database"); };
  Builder builder;
  builder.shell([] { return runtime::headless::HeadlessShell::create(); });
  builder.plugin(plugin);
  auto app = builder.build(test_context());
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().message(), "failed to initialize plugin `broken`: no database");
}

TEST_F(PluginHooksTest, ARunCallbackThatThrowsDoesNotStopTheLoop) {
  build(test_context());
  int calls = 0;
  auto callback = [&](const AppHandle&, const RunEvent&) {
    ++calls;
    throw std::logic_error("callback failed");
  };
  EXPECT_FALSE(app().pump(callback));
  EXPECT_FALSE(app().pump(callback));
  EXPECT_GE(calls, 2);
  EXPECT_TRUE(handle().get_window("main"));  // setup ran before the callback threw
}

}  // namespace
}  // namespace arvel::testing
