// The event plugin as pages call it, and the events the framework emits about windows and web
// views, on a whole application on the headless shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/event/event_target.h"
#include "tests/core/event/event_fixture.h"

namespace arvel {
namespace {

using testing::EventFixture;
using testing::PageEvent;
using Json = nlohmann::json;
using ::testing::HasSubstr;

// Gives these tests their own suite; EventFixture supplies the application, the grants for the
// four event commands and the check that the main page exists.
class EventPluginTest : public EventFixture {};

TEST_F(EventPluginTest, ListenRecordsThePageListenerAndUnlistenForgetsIt) {
  auto webview = native_webview();
  // Drops the scripts evaluated during start-up, so the two scripts counted below come only from
  // the two listen calls.
  webview->take_evaluated_scripts();
  const auto first = listen(webview, "greet", {{"kind", "Window"}, {"label", "main"}}, 11);
  const auto second = listen(webview, "greet", {{"kind", "Any"}}, 12);
  // Listener ids are handed out in sequence, so the second listen gets the number after the first.
  EXPECT_EQ(second, first + 1);

  // The listen script stores the target and the page callback under the id.
  const auto scripts = webview->take_evaluated_scripts();
  // Each listen call evaluates exactly one script on the page, in call order.
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_THAT(scripts[0], HasSubstr("__internal_unstable_listeners_object_id__"));
  // The target is written as compact JSON and `handlerId` is the handler argument given to listen,
  // here 11.
  EXPECT_THAT(scripts[0], HasSubstr(R"({ target: {"kind":"Window","label":"main"}, handlerId: 11 })"));
  EXPECT_THAT(scripts[1], HasSubstr(std::to_string(second)));

  // Both listeners match this application-wide emit, so the test expects a single emit script that
  // carries both ids in listen order.
  ASSERT_TRUE(handle().emit("greet", "hi"));
  // page_events drains the evaluated scripts, so each later call sees only what arrived after it.
  auto events = page_events(webview);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ids, (std::vector<std::uint32_t>{first, second}));

  // An id nobody holds: success, nothing changes.
  EXPECT_EQ(invoke(webview, "plugin:event|unlisten", {{"event", "greet"}, {"eventId", 999}}),
            "ok:null");
  // The same id under another event name leaves the listener alone.
  EXPECT_EQ(invoke(webview, "plugin:event|unlisten", {{"event", "other"}, {"eventId", first}}),
            "ok:null");
  // Only the matching event name and id remove the listener, so from here `first` no longer
  // receives "greet".
  EXPECT_EQ(invoke(webview, "plugin:event|unlisten", {{"event", "greet"}, {"eventId", first}}),
            "ok:null");
  // Unlisten evaluates nothing on the page.
  EXPECT_TRUE(webview->take_evaluated_scripts().empty());  // the page drops its callback itself
  ASSERT_TRUE(handle().emit("greet", "again"));
  events = page_events(webview);
  ASSERT_EQ(events.size(), 1u);
  // Only `second` is left, so the next emission names just that id.
  EXPECT_EQ(events[0].ids, (std::vector<std::uint32_t>{second}));
  // With its last listener gone the page gets no script for the event at all.
  invoke(webview, "plugin:event|unlisten", {{"event", "greet"}, {"eventId", second}});
  ASSERT_TRUE(handle().emit("greet", "gone"));
  // With no listener left for "greet", no emit script reaches the page at all.
  EXPECT_TRUE(page_events(webview).empty());
}

// Each case checks the full error text, including which argument is reported when several are
// wrong or missing.
TEST_F(EventPluginTest, ArgumentsFailWithTheDecodingTexts) {
  struct Case {
    std::string command;
    Json args;
    std::string expected;
  };
  // The same name check applies to listen, unlisten, emit and emit_to; the cases reject a space, a
  // dot, an apostrophe and a double quote.
  const std::string bad_name =
      "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  const Json window{{"kind", "Window"}, {"label", "main"}};
  // A listen call that lacks `event` reports `event` even though the other keys are valid, and
  // emit_to with a valid target and a bad name reports `event`.
  const std::vector<Case> cases = {
      {"listen", {{"target", window}, {"handler", 1}},
       "invalid args `event` for command `listen`: command listen missing required key event"},
      {"listen", {{"event", 5}, {"target", window}, {"handler", 1}},
       "invalid args `event` for command `listen`: invalid type: integer `5`, expected a string"},
      {"listen", {{"event", "a b"}, {"target", window}, {"handler", 1}},
       "invalid args `event` for command `listen`: " + bad_name},
      {"listen", {{"event", "e"}, {"target", {{"kind", "Nobody"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: unknown variant `Nobody`, expected one of "
       "`Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {"listen", {{"event", "e"}, {"target", {{"kind", "Webview"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: missing field `label`"},
      {"listen", {{"event", "e"}, {"target", window}, {"handler", -1}},
       "invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32"},
      {"listen", {{"event", "e"}, {"target", window}},
       "invalid args `handler` for command `listen`: command listen missing required key handler"},
      {"unlisten", {{"event", "e"}, {"eventId", "1"}},
       R"(invalid args `eventId` for command `unlisten`: invalid type: string "1", expected u32)"},
      {"unlisten", {{"event", "e."}, {"eventId", 1}},
       "invalid args `event` for command `unlisten`: " + bad_name},
      {"emit", {{"payload", 1}},
       "invalid args `event` for command `emit`: command emit missing required key event"},
      {"emit", {{"event", "a'b"}}, "invalid args `event` for command `emit`: " + bad_name},
      {"emit_to", {{"event", "e"}},
       "invalid args `target` for command `emit_to`: command emit_to missing required key target"},
      {"emit_to", {{"target", "main"}, {"event", "e"}},
       R"(invalid args `target` for command `emit_to`: invalid type: string "main", expected internally tagged enum EventTarget)"},
      {"emit_to", {{"target", window}, {"event", "a\"b"}},
       "invalid args `event` for command `emit_to`: " + bad_name},
  };
  for (const auto& c : cases) {
    // The page reads an error as "error:" followed by the message as a JSON string, so dumping the
    // expected text adds the quotes and escapes that the answer carries.
    EXPECT_EQ(invoke(native_webview(), "plugin:event|" + c.command, c.args),
              "error:" + Json(c.expected).dump())
        << c.command << " " << c.args.dump();
  }
}

// Three listeners on two pages: `any` and `as_main` on the main page, `own` on the "other" page
// with a Webview target labelled "other".
TEST_F(EventPluginTest, APageEmitsToTheListenersOfEveryPage) {
  auto other = add_window("other");
  const auto any = listen(native_webview(), "chat", {{"kind", "Any"}});
  const auto as_main = listen(native_webview(), "chat", {{"kind", "Window"}, {"label", "main"}});
  const auto own = listen(other, "chat", {{"kind", "Webview"}, {"label", "other"}});
  // Drain the listen scripts so that only the emissions below are counted.
  page_events(native_webview());
  page_events(other);

  EXPECT_EQ(invoke(other, "plugin:event|emit", {{"event", "chat"}, {"payload", {{"a", {1, "x"}}}}}),
            "ok:null");
  auto in_main = page_events(native_webview());
  auto in_other = page_events(other);
  ASSERT_EQ(in_main.size(), 1u);
  EXPECT_EQ(in_main[0].payload, Json::parse(R"({"a":[1,"x"]})"));
  // The main page gets both of its listeners in listen order; `own` never appears there because
  // its target names another web view.
  EXPECT_EQ(in_main[0].ids, (std::vector<std::uint32_t>{any, as_main}));
  ASSERT_EQ(in_other.size(), 1u);  // the emitting page hears its own emission
  EXPECT_EQ(in_other[0].ids, (std::vector<std::uint32_t>{own}));

  // Without a payload the page sees null; emit_to follows the target rule.
  EXPECT_EQ(invoke(other, "plugin:event|emit_to",
                   {{"target", {{"kind", "AnyLabel"}, {"label", "other"}}}, {"event", "chat"}}),
            "ok:null");
  // AnyLabel "other" reaches Any listeners and the listener whose target label is "other", but not
  // `as_main`, whose label is "main".
  in_main = page_events(native_webview());
  in_other = page_events(other);
  ASSERT_EQ(in_main.size(), 1u);
  EXPECT_EQ(in_main[0].payload, nullptr);
  EXPECT_EQ(in_main[0].ids, (std::vector<std::uint32_t>{any}));
  ASSERT_EQ(in_other.size(), 1u);
  EXPECT_EQ(in_other[0].ids, (std::vector<std::uint32_t>{own}));
}

// ---- Built-in events ----

TEST_F(EventPluginTest, WindowEventsReachTheListenersOfThatWindowOnly) {
  // add_window appends the new window, so below `windows[0]` is main and `windows[1]` is "other".
  add_window("other");
  auto page = native_webview();
  const auto as_main = listen(page, "arvel://resize", {{"kind", "Window"}, {"label", "main"}});
  const auto any = listen(page, "arvel://resize", {{"kind", "Any"}});
  std::vector<std::string> native;
  auto main_window = handle().get_window("main");
  ASSERT_TRUE(main_window);
  // A native listener on the main window, checked beside the page listeners to see which window's
  // resizes reach it.
  ASSERT_TRUE(main_window->listen("arvel://resize", [&](const Event& e) { native.push_back(e.payload); }));
  pump();
  // Drains the listen scripts, so only the resize emissions below are counted.
  page_events(page);

  auto windows = loop().windows();
  ASSERT_EQ(windows.size(), 2u);
  // Resizing "other" reaches only the Any listener, and the native listener on main stays silent.
  windows[1]->simulate_resize({640, 480});
  pump();
  auto events = named(page_events(page), "arvel://resize");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, Json::parse(R"({"width":640,"height":480})"));
  EXPECT_EQ(events[0].ids, (std::vector<std::uint32_t>{any}));
  EXPECT_TRUE(native.empty());

  // Resizing main matches both page listeners, in listen order, and the native listener gets the
  // payload as a JSON string.
  windows[0]->simulate_resize({700, 500});
  pump();
  events = named(page_events(page), "arvel://resize");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, Json::parse(R"({"width":700,"height":500})"));
  EXPECT_EQ(events[0].ids, (std::vector<std::uint32_t>{as_main, any}));
  EXPECT_EQ(native, (std::vector<std::string>{R"({"width":700,"height":500})"}));
}

TEST_F(EventPluginTest, EveryWindowEventHasItsNameAndPayload) {
  auto page = native_webview();
  auto window = loop().windows()[0];
  // Every listener targets the main window, so each event below is addressed to main.
  for (const char* name : {"arvel://move", "arvel://focus", "arvel://blur", "arvel://scale-change",
                           "arvel://drag-enter", "arvel://drag-over", "arvel://drag-drop"}) {
    listen(page, name, {{"kind", "Window"}, {"label", "main"}});
  }
  pump();
  page_events(page);

  // The move payload keeps the sign, so y stays -40.
  window->simulate_move({30, -40});
  window->simulate_blur();
  window->simulate_focus();
  pump();
  auto events = page_events(page);
  ASSERT_EQ(named(events, "arvel://move").size(), 1u);
  EXPECT_EQ(named(events, "arvel://move")[0].payload, Json::parse(R"({"x":30,"y":-40})"));
  ASSERT_EQ(named(events, "arvel://blur").size(), 1u);
  // Blur carries no payload and the page sees null; for focus only the delivery is checked.
  EXPECT_EQ(named(events, "arvel://blur")[0].payload, nullptr);
  ASSERT_EQ(named(events, "arvel://focus").size(), 1u);

  // The scale-change payload carries the new factor and the window's current inner size, read back
  // below for comparison.
  window->simulate_scale_factor_change(2.0);
  pump();
  events = named(page_events(page), "arvel://scale-change");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload["scaleFactor"], 2.0);
  const auto size = window->inner_size();
  EXPECT_EQ(events[0].payload["size"], Json({{"width", size.width}, {"height", size.height}}));

  // Files dropped on the window's web view: a web-view window addresses its label.
  page->drop_files({"/tmp/a.txt", "/tmp/b c.png"}, {12, 34});
  pump();
  events = page_events(page);
  ASSERT_EQ(named(events, "arvel://drag-enter").size(), 1u);
  EXPECT_EQ(named(events, "arvel://drag-enter")[0].payload,
            Json::parse(R"({"paths":["/tmp/a.txt","/tmp/b c.png"],"position":{"x":12.0,"y":34.0}})"));
  ASSERT_EQ(named(events, "arvel://drag-over").size(), 1u);
  EXPECT_EQ(named(events, "arvel://drag-over")[0].payload,
            Json::parse(R"({"position":{"x":12.0,"y":34.0}})"));
  ASSERT_EQ(named(events, "arvel://drag-drop").size(), 1u);
  EXPECT_EQ(named(events, "arvel://drag-drop")[0].payload["paths"][1], "/tmp/b c.png");
  // One listener per name was registered, so the drop carries exactly one id.
  EXPECT_EQ(named(events, "arvel://drag-drop")[0].ids.size(), 1u);
}

// Whether a close request is held depends on the target of the page's close-requested listener.
TEST_F(EventPluginTest, APageListeningOnItsWindowKeepsItOpenWhenCloseIsRequested) {
  struct Case {
    Json target;
    bool stays_open;
  };
  // Only a Window or WebviewWindow target that names the window itself keeps the window open; Any,
  // another label, and even AnyLabel with the window's own label let it close.
  const std::vector<Case> cases = {
      {{{"kind", "Window"}, {"label", "c0"}}, true},
      {{{"kind", "WebviewWindow"}, {"label", "c1"}}, true},
      {{{"kind", "Any"}}, false},
      {{{"kind", "Window"}, {"label", "elsewhere"}}, false},
      {{{"kind", "AnyLabel"}, {"label", "c4"}}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The case index gives the label, so the targets for "c0", "c1" and "c4" name their own
    // window.
    const std::string label = "c" + std::to_string(i);
    auto page = add_window(label);
    auto native_window = page->window();
    const auto id = listen(page, "arvel://close-requested", cases[i].target);
    page_events(page);

    native_window->simulate_close_request();
    pump();
    // The native window and the application handle must agree on whether the window survived.
    EXPECT_EQ(!native_window->is_closed(), cases[i].stays_open) << cases[i].target.dump();
    EXPECT_EQ(handle().get_window(label).has_value(), cases[i].stays_open);
    if (cases[i].stays_open) {
      // The page hears the request and decides.
      auto events = named(page_events(page), "arvel://close-requested");
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].payload, nullptr);
      EXPECT_EQ(events[0].ids, (std::vector<std::uint32_t>{id}));
    }
    // Stop this page's listener from counting for the next window.
    invoke(native_webview(), "plugin:event|unlisten",
           {{"event", "arvel://close-requested"}, {"eventId", id}});
  }
}

TEST_F(EventPluginTest, CreatingAWindowWithItsWebviewAnnouncesBoth) {
  std::vector<std::pair<std::string, std::string>> seen;
  for (const char* name : {"arvel://window-created", "arvel://webview-created"}) {
    // Each application-level listener records the event name beside its payload.
    ASSERT_TRUE(handle().listen_any(name, [&seen, name](const Event& e) {
      seen.emplace_back(name, e.payload);
    }));
  }
  // A page listener with the App target, to check that built-in creation events reach it.
  const auto id = listen(native_webview(), "arvel://window-created", {{"kind", "App"}});
  page_events(native_webview());
  add_window("second");
  // Both events carry the new label; their relative order is not asserted.
  EXPECT_THAT(seen, ::testing::UnorderedElementsAre(
                        std::pair<std::string, std::string>{"arvel://window-created",
                                                            R"({"label":"second"})"},
                        std::pair<std::string, std::string>{"arvel://webview-created",
                                                            R"({"label":"second"})"}));
  // Addressed to everybody: even a listener as the application hears it.
  auto events = named(page_events(native_webview()), "arvel://window-created");
  ASSERT_EQ(events.size(), 1u);
  // Only the App listener is registered for this event, so exactly its id is delivered.
  EXPECT_EQ(events[0].ids, (std::vector<std::uint32_t>{id}));
}

}  // namespace
}  // namespace arvel
