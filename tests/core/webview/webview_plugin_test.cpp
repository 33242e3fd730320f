// The "webview" plugin through a whole application on the headless shell: each command as a page
// calls it over the "ipc" scheme, its argument and failure texts, and what reaches the native
// web view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "core/webview/webview_builder.h"
#include "core/webview/webview_plugin.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using headless = std::shared_ptr<runtime::headless::HeadlessWebview>;
using Json = nlohmann::json;
using ::testing::HasSubstr;

// Every command the plugin tests call gets an access entry below, internal_toggle_devtools
// included, which still answers "not found". A granted name therefore does not make a command
// exist.
constexpr const char* k_commands[] = {
    "get_all_webviews", "webview_position", "webview_size", "set_webview_position",
    "set_webview_size", "set_webview_focus", "set_webview_zoom", "set_webview_auto_resize",
    "set_webview_background_color", "webview_show", "webview_hide", "print",
    "clear_all_browsing_data", "webview_close", "reparent", "create_webview_window",
    "create_webview", "internal_toggle_devtools"};

// The test context with every webview command granted to every window.
Context webview_context() {
  // Each command is granted under the "plugin:webview|" prefix for the local execution context and
  // for any window matching the glob "*". The remaining ResolvedCommand members are left empty.
  Context context = testing::test_context();
  acl::ResolvedAccessList access;
  for (const char* command : k_commands) {
    access.allowed_commands[std::string("plugin:webview|") + command] = {acl::ResolvedCommand{
        acl::ExecutionContext::local(), {*Glob::compile("*")}, {}, {}}};
  }
  // The authority gets no manifests, so this access list alone decides which commands are
  // permitted.
  context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
  return context;
}

class WebviewPluginTest : public testing::AppFixture {
 protected:
  // The plugin has to be on the builder before build() so its commands and page scripts exist when
  // the main window is made. The pump lets the main native web view appear before the assertion
  // checks for it.
  void SetUp() override {
    Builder builder;
    builder.plugin(make_webview_plugin());
    build(webview_context(), std::move(builder));
    pump();
    ASSERT_TRUE(native_webview());
  }

  // Sends `command` with `body` from the page of `from` (the main web view when null) and
  // returns the answer as the page reads it: "ok:" or "error:" and the JSON body.
  std::string invoke(const std::string& command, const std::string& body = "{}",
                     headless from = nullptr) {
    // A null `from` means the main window's web view. The plugin prefix is added here, so tests
    // pass bare command names.
    return invoke_from(from ? from : native_webview(), "plugin:webview|" + command, body);
  }
  // On an error answer the test fails here and a null Json comes back, so the comparisons that
  // follow also fail instead of parsing error text as JSON.
  Json ok(const std::string& command, const std::string& body = "{}", headless from = nullptr) {
    const std::string answer = invoke(command, body, std::move(from));
    EXPECT_TRUE(answer.starts_with("ok:")) << command << " " << body << " -> " << answer;
    return answer.starts_with("ok:") ? Json::parse(answer.substr(3)) : Json();
  }

  // The native web view of a registered web view.
  headless native(const std::string& label) {
    // Returns nullptr for a label the manager does not know.
    auto webview = handle().get_webview(label);
    if (!webview) return nullptr;
    headless found;
    (void)webview->dispatcher().post([&](runtime::WebviewAccess& w) {
      found = dynamic_cast<runtime::headless::HeadlessWebview&>(w.webview).shared_from_this();
    });
    return found;
  }

  // A window without a web view of its own holding a child web view at logical `bounds`.
  void add_host(const std::string& window_label, const std::string& child_label,
                runtime::Rect bounds) {
    // The window is made without a web view of its own, so it can host child web views and take
    // part in a reparent. The pump creates its native window before a child is attached.
    auto window = WindowBuilder(handle(), window_label).inner_size(800, 600).build();
    ASSERT_TRUE(window) << window.error().message();
    pump();
    // The child is turned into a pending web view bound to the window's label, created detached
    // through that window's dispatcher, and only then attached. The final pump lets the attachment
    // reach the native window.
    WebviewBuilder child(child_label, config::WebviewUrl::app("index.html"));
    child.bounds(bounds);
    auto pending = child.into_pending_webview(handle(), window_label);
    ASSERT_TRUE(pending) << pending.error().message();
    auto detached = window->dispatcher().create_webview(std::move(*pending));
    ASSERT_TRUE(detached);
    attach_webview(*window, std::move(*detached), false);
    pump();
  }

  // Builds bounds in logical units, as add_host expects.
  static runtime::Rect logical_rect(double x, double y, double width, double height) {
    return runtime::Rect{runtime::Position{runtime::LogicalPosition{x, y}},
                         runtime::Size{runtime::LogicalSize{width, height}}};
  }
};

// Each case compares the whole answer: the "error:" prefix followed by the message as a JSON
// string.
TEST_F(WebviewPluginTest, FailuresReachThePageWithTheirTexts) {
  struct Case {
    std::string command;
    std::string body;
    std::string expected;
  };
  // The argument texts match those of the window_arg_json decoders. create_webview gives the
  // feature-flag text both with an empty body and with a full one, so that check comes before the
  // arguments are decoded.
  const std::vector<Case> cases = {
      {"webview_size", R"({"label":"nowhere"})", R"(error:"webview not found")"},
      {"print", R"({"label":"nowhere"})", R"(error:"webview not found")"},
      {"reparent", R"({"window":"nowhere"})", R"(error:"window not found")"},
      // The window main was made with its web view: neither may take part in a reparent.
      {"reparent", R"({"window":"main"})", R"(error:"cannot reparent when using a WebviewWindow")"},
      {"reparent", "{}",
       R"(error:"invalid args `window` for command `reparent`: command reparent missing required key window")"},
      {"create_webview", "{}",
       R"(error:"This API requires the `unstable` feature flag of the framework to be enabled")"},
      {"create_webview", R"({"label":"x","options":{"label":"y"},"window":5})",
       R"(error:"This API requires the `unstable` feature flag of the framework to be enabled")"},
      {"internal_toggle_devtools", "{}", R"(error:"Command internal_toggle_devtools not found")"},
      {"set_webview_zoom", R"({"value":"2"})",
       R"(error:"invalid args `value` for command `set_webview_zoom`: invalid type: string \"2\", expected f64")"},
      {"set_webview_auto_resize", "{}",
       R"(error:"invalid args `value` for command `set_webview_auto_resize`: command set_webview_auto_resize missing required key value")"},
      {"webview_size", R"({"label":5})",
       R"(error:"invalid args `label` for command `webview_size`: invalid type: integer `5`, expected a string")"},
      {"set_webview_size", R"({"value":{"Physical":{"width":-1,"height":2}}})",
       R"(error:"invalid args `value` for command `set_webview_size`: invalid value: integer `-1`, expected u32")"},
      {"set_webview_size", R"({"value":{"Logical":{"width":1}}})",
       R"(error:"invalid args `value` for command `set_webview_size`: missing field `height`")"},
      {"set_webview_size", R"({"value":{"Physical":{"width":1,"height":2},"Logical":{"width":1,"height":2}}})",
       R"(error:"invalid args `value` for command `set_webview_size`: invalid value: map, expected map with a single key")"},
      {"set_webview_position", R"({"value":{"Device":{"x":1,"y":2}}})",
       R"(error:"invalid args `value` for command `set_webview_position`: unknown variant `Device`, expected `Physical` or `Logical`")"},
      {"set_webview_position", R"({"value":"Physical"})",
       R"(error:"invalid args `value` for command `set_webview_position`: invalid type: unit variant, expected newtype variant")"},
      {"create_webview_window", R"({"options":{"label":"main"}})",
       R"(error:"a window with label `main` already exists")"},
      {"create_webview_window", R"({"options":{"label":"has space"}})",
       R"(error:"runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.")"},
  };
  // All cases run against the same application, one after another; the checks after the loop show
  // none of them changed anything.
  for (const auto& c : cases) {
    EXPECT_EQ(invoke(c.command, c.body), c.expected) << c.command << " " << c.body;
  }
  // Nothing moved and nothing was created.
  EXPECT_EQ(ok("get_all_webviews"), Json::parse(R"([{"window_label":"main","label":"main"}])"));
  // The main web view is still in the first window, and the "print" sent to an unknown label did
  // not print the caller.
  EXPECT_EQ(native_webview()->window(), loop().windows().front());
  EXPECT_EQ(native_webview()->state().print_requests, 0);
}

TEST_F(WebviewPluginTest, TheCallingWebViewIsTheDefaultTarget) {
  // The main web view fills its window, so its size is the window's inner size and its position is
  // the origin.
  const auto content = loop().windows().front()->inner_size();
  // No label, null and the empty label all name the caller.
  for (const char* body : {"{}", R"({"label":null})", R"({"label":""})", R"({"label":"main"})"}) {
    EXPECT_EQ(ok("webview_size", body), Json({{"width", content.width}, {"height", content.height}}))
        << body;
    EXPECT_EQ(ok("webview_position", body), Json({{"x", 0}, {"y", 0}})) << body;
  }
  // Answers keep their keys in this order.
  EXPECT_EQ(invoke("get_all_webviews"), R"(ok:[{"window_label":"main","label":"main"}])");
}

TEST_F(WebviewPluginTest, SettersReachTheNativeWebView) {
  const headless page = native_webview();
  // Setters answer JSON null.
  ASSERT_TRUE(ok("set_webview_zoom", R"({"value":1.75})").is_null());
  EXPECT_DOUBLE_EQ(page->state().zoom, 1.75);

  ok("webview_hide");
  EXPECT_FALSE(page->state().visible);
  ok("webview_show", R"({"label":"main"})");
  EXPECT_TRUE(page->state().visible);

  // The string form is "#RRGGBBAA", alpha last. The object form names each channel, and null
  // clears the color.
  ok("set_webview_background_color", R"({"value":"#10203080"})");
  EXPECT_EQ(page->state().background_color, (platform::Rgba{0x10, 0x20, 0x30, 0x80}));
  ok("set_webview_background_color", R"({"value":{"red":1,"green":2,"blue":3,"alpha":4}})");
  EXPECT_EQ(page->state().background_color, (platform::Rgba{1, 2, 3, 4}));
  ok("set_webview_background_color", R"({"value":null})");
  EXPECT_EQ(page->state().background_color, std::nullopt);

  // Each call adds one to a counter, so 1 means exactly one request reached the web view.
  ok("print");
  EXPECT_EQ(page->state().print_requests, 1);
  ok("clear_all_browsing_data");
  EXPECT_EQ(page->state().browsing_data_clears, 1);
}

TEST_F(WebviewPluginTest, PagesPrintThroughThePrintCommand) {
  // The plugin's page script replaces the print function with the command, in the main frame.
  const auto& scripts = native_webview()->initialization_scripts();
  // The print override is found by its text among the initialization scripts; it must call the
  // print command and run in the main frame only.
  const auto print = std::find_if(scripts.begin(), scripts.end(), [](const auto& s) {
    return s.source.find("window.print") != std::string::npos;
  });
  ASSERT_NE(print, scripts.end());
  EXPECT_THAT(print->source, HasSubstr("invoke('plugin:webview|print')"));
  EXPECT_TRUE(print->for_main_frame_only);
}

TEST_F(WebviewPluginTest, ChildWebViewBoundsFocusAndAutoResize) {
  // The sibling in a second window means the label lookups below must pick "child" out of more
  // than one child web view.
  add_host("host", "child", logical_rect(0, 0, 400, 600));
  add_host("other", "sibling", logical_rect(0, 0, 100, 100));
  const headless child = native("child");
  ASSERT_TRUE(child);

  // Answers are physical integers: a logical x of 10.4 reads back as 10. A physical size is
  // returned as set.
  ok("set_webview_position", R"({"label":"child","value":{"Logical":{"x":10.4,"y":20}}})");
  ok("set_webview_size", R"({"label":"child","value":{"Physical":{"width":300,"height":200}}})");
  EXPECT_EQ(ok("webview_position", R"({"label":"child"})"), Json({{"x", 10}, {"y", 20}}));
  EXPECT_EQ(ok("webview_size", R"({"label":"child"})"), Json({{"width", 300}, {"height", 200}}));
  // A negative physical origin is accepted and read back unchanged.
  ok("set_webview_position", R"({"label":"child","value":{"Physical":{"x":-5,"y":7}}})");
  EXPECT_EQ(ok("webview_position", R"({"label":"child"})"), Json({{"x", -5}, {"y", 7}}));
  // The size stayed when only the origin changed.
  EXPECT_EQ(ok("webview_size", R"({"label":"child"})"), Json({{"width", 300}, {"height", 200}}));

  ok("set_webview_focus", R"({"label":"child"})");
  EXPECT_TRUE(child->state().focused);

  // With auto-resize the web view keeps its share of the window: half its width, all its height.
  ok("set_webview_position", R"({"label":"child","value":{"Logical":{"x":400,"y":0}}})");
  ok("set_webview_size", R"({"label":"child","value":{"Logical":{"width":400,"height":600}}})");
  ok("set_webview_auto_resize", R"({"label":"child","value":true})");
  auto host = handle().get_window("host");
  ASSERT_TRUE(host);
  // The resize goes through the host window's dispatcher, and the pump is needed before the
  // child's new bounds can be read.
  ASSERT_TRUE(host->dispatcher().set(&platform::NativeWindow::set_inner_size,
                                     runtime::Size{runtime::LogicalSize{1000, 800}}));
  pump();
  EXPECT_EQ(ok("webview_position", R"({"label":"child"})"), Json({{"x", 500}, {"y", 0}}));
  EXPECT_EQ(ok("webview_size", R"({"label":"child"})"), Json({{"width", 500}, {"height", 800}}));
  // Turned off, it keeps its bounds when the window changes.
  ok("set_webview_auto_resize", R"({"label":"child","value":false})");
  // After auto-resize is turned off, a 600x600 window leaves the child at 500x800, larger than the
  // window.
  ASSERT_TRUE(host->dispatcher().set(&platform::NativeWindow::set_inner_size,
                                     runtime::Size{runtime::LogicalSize{600, 600}}));
  pump();
  EXPECT_EQ(ok("webview_size", R"({"label":"child"})"), Json({{"width", 500}, {"height", 800}}));
}

TEST_F(WebviewPluginTest, ReparentMovesAChildWebViewBetweenWindows) {
  add_host("host", "child", logical_rect(0, 0, 400, 600));
  add_host("other", "sibling", logical_rect(0, 0, 100, 100));
  const headless child = native("child");
  ASSERT_TRUE(child);
  // The native object is kept so the test can show it is the same web view before and after the
  // move, now in another window.
  const auto old_window = child->window();

  // Into a window made with its web view: refused, nothing moves.
  EXPECT_EQ(invoke("reparent", R"({"label":"child","window":"main"})"),
            R"(error:"cannot reparent when using a WebviewWindow")");
  EXPECT_EQ(child->window(), old_window);

  ASSERT_TRUE(ok("reparent", R"({"label":"child","window":"other"})").is_null());
  EXPECT_NE(child->window(), old_window);
  // Both the native side and the manager's window label follow the move, and get_all_webviews
  // lists the new pairing.
  EXPECT_EQ(handle().get_webview("child")->window_label(), "other");
  const Json all = ok("get_all_webviews");
  EXPECT_THAT(all, ::testing::Contains(Json({{"window_label", "other"}, {"label", "child"}})));
  // The moved web view answers through its new window.
  ok("set_webview_zoom", R"({"label":"child","value":2})");
  EXPECT_DOUBLE_EQ(child->state().zoom, 2.0);
}

TEST_F(WebviewPluginTest, ClosingAWebViewDropsItsLabelAtOnce) {
  add_host("host", "child", logical_rect(0, 0, 400, 600));
  // A weak_ptr, so the test itself does not keep the native web view alive; `expired` later shows
  // the runtime released it.
  const std::weak_ptr<runtime::headless::HeadlessWebview> child = native("child");
  ASSERT_FALSE(child.expired());
  const auto window = child.lock()->window();
  ASSERT_EQ(window->webviews().size(), 1u);

  // The label is gone from the manager as soon as the command answers, without a pump, and later
  // commands on it get "webview not found".
  ASSERT_TRUE(ok("webview_close", R"({"label":"child"})").is_null());
  EXPECT_FALSE(handle().get_webview("child"));
  EXPECT_EQ(ok("get_all_webviews"), Json::parse(R"([{"window_label":"main","label":"main"}])"));
  EXPECT_EQ(invoke("webview_size", R"({"label":"child"})"), R"(error:"webview not found")");
  // The runtime dropped the native web view, which left its window.
  EXPECT_TRUE(child.expired());
  EXPECT_TRUE(window->webviews().empty());
  // The label is free again.
  add_host("again", "child", logical_rect(0, 0, 10, 10));
  EXPECT_TRUE(handle().get_webview("child"));
}

TEST_F(WebviewPluginTest, CreatesAWindowWithItsWebViewWhosePageCanCallCommands) {
  // The window and its web view share the label "second", and the window counts as a
  // WebviewWindow, which makes it a window that cannot take part in a reparent.
  ASSERT_TRUE(ok("create_webview_window",
                 R"({"options":{"label":"second","title":"Second","width":300,"height":200}})")
                  .is_null());
  auto window = handle().get_window("second");
  ASSERT_TRUE(window);
  auto webview = handle().get_webview("second");
  ASSERT_TRUE(webview);
  EXPECT_EQ(webview->window_label(), "second");
  EXPECT_TRUE(window->is_webview_window());

  const headless second = native("second");
  ASSERT_TRUE(second);
  // Its page asks for its own size and gets the new window's content.
  EXPECT_EQ(ok("webview_size", "{}", second), Json({{"width", 300}, {"height", 200}}));
  // The unordered matcher keeps the test independent of the order in which web views are listed.
  EXPECT_THAT(ok("get_all_webviews", "{}", second),
              ::testing::UnorderedElementsAre(Json({{"window_label", "main"}, {"label", "main"}}),
                                              Json({{"window_label", "second"},
                                                    {"label", "second"}})));
  // A duplicate label is refused from any page, not only from the main one.
  EXPECT_EQ(invoke("create_webview_window", R"({"options":{"label":"second"}})", second),
            R"(error:"a window with label `second` already exists")");
}

}  // namespace
}  // namespace arvel
