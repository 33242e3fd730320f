/*
 * Checks `assemble_initialization_scripts`: the order of the scripts it returns and the frame flag
 * each keeps, how the bundle follows the scheme, freeze and pattern inputs, and that one label
 * that is not valid UTF-8 fails the whole list. It also checks that rendered scripts keep no
 * `__TEMPLATE_` or `__RAW_` placeholder, that event scripts refuse names that cannot be encoded,
 * and that the invoke script ends the program with status 101 when it cannot render.
 */
#include "core/scripts/script_assembly.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/scripts/event_scripts.h"
#include "core/scripts/initialization_scripts.h"

namespace arvel::scripts {
namespace {

using runtime::InitializationScript;

// Every list input holds two entries, with both flag values where a flag exists, so order and
// flags are each visible in the result.
AssemblyInput full_input() {
  return {
      .window_label = "main",
      .webview_label = "view",
      .invoke_script = "/* invoke */",
      .freeze_prototype = false,
      .pattern = {{"pattern", "brownfield"}},
      .use_https_scheme = false,
      .invoke_key = "key",
      .plugin_scripts = {{"/* plugin 1 */", true}, {"/* plugin 2 */", false}},
      .plugin_global_api_scripts = {"/* api 1 */", "/* api 2 */"},
      .webview_scripts = {{"/* own 1 */", false}, {"/* own 2 */", true}},
      .zoom_hotkeys_enabled = true,
  };
}

TEST(ScriptAssemblyTest, ListFollowsTheEightStepsWithTheirFrameFlags) {
  auto list = assemble_initialization_scripts(full_input());
  ASSERT_TRUE(list) << list.error();
  // 11 = bootstrap, invoke, metadata, bundle, two plugin scripts, two global API scripts, two
  // webview scripts and the zoom script.
  ASSERT_EQ(list->size(), 11u);
  const auto& s = *list;
  EXPECT_EQ(s[0], (InitializationScript{bootstrap_script(), true}));
  EXPECT_EQ(s[1], (InitializationScript{"/* invoke */", true}));
  EXPECT_EQ(s[2], (InitializationScript{metadata_script("main", "view").value(), true}));
  // The bundle's text depends on several inputs, so it is recognised by the listeners function
  // name it contains.
  EXPECT_NE(s[3].script.find(k_listeners_function_name), std::string::npos);
  EXPECT_TRUE(s[3].for_main_frame_only);
  EXPECT_EQ(s[4], (InitializationScript{"/* plugin 1 */", true}));
  EXPECT_EQ(s[5], (InitializationScript{"/* plugin 2 */", false}));
  // Global API scripts are given no flag in the input and come out flagged true.
  EXPECT_EQ(s[6], (InitializationScript{"/* api 1 */", true}));
  EXPECT_EQ(s[7], (InitializationScript{"/* api 2 */", true}));
  // Webview scripts keep the flag given in the input, false as well as true.
  EXPECT_EQ(s[8], (InitializationScript{"/* own 1 */", false}));
  EXPECT_EQ(s[9], (InitializationScript{"/* own 2 */", true}));
  EXPECT_EQ(s[10], (InitializationScript{zoom_hotkeys_script().value(), true}));

  AssemblyInput no_zoom = full_input();
  no_zoom.zoom_hotkeys_enabled = false;
  auto shorter = assemble_initialization_scripts(no_zoom);
  ASSERT_TRUE(shorter);
  // Without zoom hotkeys only the last entry goes and the webview scripts end the list.
  EXPECT_EQ(shorter->size(), 10u);
  EXPECT_EQ(shorter->back(), (InitializationScript{"/* own 2 */", true}));
}

TEST(ScriptAssemblyTest, BundleFollowsSchemeFreezeAndPattern) {
  struct Case {
    bool https;
    bool freeze;
    std::string scheme;
  };
  for (const Case& c : {Case{false, false, "http"}, Case{true, true, "https"}}) {
    AssemblyInput input = full_input();
    input.use_https_scheme = c.https;
    input.freeze_prototype = c.freeze;
    auto list = assemble_initialization_scripts(input);
    ASSERT_TRUE(list);
    // Index 3 is the bundle, as the first test shows.
    const std::string& bundle = (*list)[3].script;
    // The scheme appears as a JSON string literal inside a single-quoted JSON.parse argument.
    EXPECT_NE(bundle.find("JSON.parse('\"" + c.scheme + "\"')"), std::string::npos) << c.scheme;
    EXPECT_EQ(bundle.find("Object.freeze(Object.prototype)") != std::string::npos, c.freeze);
    EXPECT_NE(bundle.find(R"(JSON.parse('{"pattern":"brownfield"}'))"), std::string::npos);
  }
}

TEST(ScriptAssemblyTest, LabelThatCannotBeEncodedFailsTheWholeList) {
  for (const bool window : {true, false}) {
    AssemblyInput input = full_input();
    (window ? input.window_label : input.webview_label) = "bad\xff";
    auto list = assemble_initialization_scripts(input);
    ASSERT_FALSE(list);
    EXPECT_NE(list.error().find("invalid UTF-8"), std::string::npos) << list.error();
  }
}

TEST(ScriptAssemblyTest, RenderedScriptsKeepNoPlaceholder) {
  const std::vector<std::string> rendered = {
      invoke_script("k3Y.z85-Key:+=^!/*?&"),
      drag_script(),
      path_script(),
      print_script(),
      event_plugin_script(),
      bootstrap_script(),
      metadata_script("main", "main").value(),
      zoom_hotkeys_script().value(),
      bundle_script({.freeze_prototype = true, .pattern = {{"pattern", "brownfield"}}}).value(),
      listen_script("demo", {{"kind", "Any"}}, 1, 2).value(),
      emit_script("demo", "null", {}).value(),
  };
  for (const std::string& script : rendered) {
    // Neither placeholder prefix may survive in any rendered script.
    EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos) << script;
    EXPECT_EQ(script.find("__RAW_"), std::string::npos) << script;
  }
  EXPECT_NE(rendered[0].find(R"(JSON.parse('"k3Y.z85-Key:+=^!/*?&"'))"), std::string::npos);
}

TEST(ScriptAssemblyTest, EventScriptsRefuseNamesThatCannotBeEncoded) {
  EXPECT_FALSE(listen_script("bad\xff", {{"kind", "Any"}}, 1, 2));
  EXPECT_FALSE(emit_script("bad\xff", "null", {}));
}

TEST(ScriptAssemblyDeathTest, StartUpScriptThatCannotRenderStopsTheProgram) {
  // This script does not return an error: it exits with status 101 and prints the reason.
  EXPECT_EXIT((void)invoke_script("bad\xff"), ::testing::ExitedWithCode(101),
              "failed to render the invoke script: .*invalid UTF-8");
}

}  // namespace
}  // namespace arvel::scripts
