// The event bus: the event-name rule, the target form and rule, native handlers (queued
// operations, nested and cross-thread emissions) and delivery to the pages of every web view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/event/event_name.h"
#include "core/event/event_target.h"
#include "core/event/listeners.h"
#include "tests/core/event/event_fixture.h"
#include "utils/log.h"

namespace arvel {
namespace {

using testing::EventFixture;
using Json = nlohmann::json;
using Kind = EventTarget::Kind;

// Multi-byte UTF-8 names are accepted, while whitespace, '.', quotes, control characters and a
// byte that is not UTF-8 are refused.
TEST(EventNameTest, FollowsTheCharacterRule) {
  for (const std::string name :
       {"arvel://resize", "", "abc123", "a-b/c:d_e", "\xC3\xA9v\xC3\xA9nement", "\xE6\x97\xA5"}) {
    EXPECT_TRUE(EventName::parse(name)) << name;
  }
  for (const std::string name : {"a b", "a.b", "a\"b", "a'b", "line\n", "\xFF", "tab\t"}) {
    auto parsed = EventName::parse(name);
    ASSERT_FALSE(parsed) << name;
    ASSERT_TRUE(parsed.error().is<error::IllegalEventName>());
    // The error keeps the rejected name as it was given.
    EXPECT_EQ(parsed.error().get_if<error::IllegalEventName>()->name, name);
  }
  // As a command argument.
  EXPECT_EQ(json::decode<EventName>(json::Value("a.b")).error().message(),
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  // A value that is not a string fails as a type error, before the character rule is applied.
  EXPECT_EQ(json::decode<EventName>(json::Value(5)).error().message(),
            "invalid type: integer `5`, expected a string");
}

TEST(EventTargetTest, JsonFormRoundTripsAndBadFormsFailWithTheDecodingTexts) {
  for (const EventTarget& target :
       {EventTarget::any(), EventTarget::any_label("main"), EventTarget::app(),
        EventTarget::window("main"), EventTarget::webview("a/b"),
        EventTarget::webview_window("main")}) {
    const json::Value json = target;
    // "label" appears in the JSON exactly when the target variant has a label.
    EXPECT_EQ(json.contains("label"), target.has_label()) << json.dump();
    auto back = json::decode<EventTarget>(json);
    ASSERT_TRUE(back) << json.dump();
    EXPECT_EQ(*back, target);
  }
  // The form is tagged internally: the variant name goes under "kind", and "label" sits beside it.
  EXPECT_EQ(json::Value(EventTarget::window("main")).dump(), R"({"kind":"Window","label":"main"})");
  EXPECT_EQ(json::Value(EventTarget::any()).dump(), R"({"kind":"Any"})");
  // A label on a variant without one, and other members, are ignored.
  EXPECT_EQ(*json::decode<EventTarget>(json::Value::parse(R"({"label":"x","kind":"App","y":1})")),
            EventTarget::app());

  // Variant names are case-sensitive (lowercase "window" is refused), a labelled variant needs
  // "label", and a null label is a type error.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"("Any")", R"(invalid type: string "Any", expected internally tagged enum EventTarget)"},
      {"{}", "missing field `kind`"},
      {R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"kind":"window","label":"main"})",
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {R"({"kind":"Window"})", "missing field `label`"},
      {R"({"kind":"AnyLabel","label":null})", "invalid type: null, expected a string"},
  };
  for (const auto& [text, expected] : failures) {
    auto decoded = json::decode<EventTarget>(json::Value::parse(text));
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error().message(), expected) << text;
  }
}

class EventBusTest : public EventFixture {
 protected:
  // Both native handlers and the page listeners go through this store.
  Listeners& listeners() { return handle().manager().listeners(); }
};

TEST_F(EventBusTest, EmitToReachesExactlyTheListenersTheTargetRuleSays) {
  // The same targets as native handlers and as listeners of the page in "main".
  const std::vector<std::pair<std::string, EventTarget>> targets = {
      {"any", EventTarget::any()},
      {"anylabel:main", EventTarget::any_label("main")},
      {"app", EventTarget::app()},
      {"window:main", EventTarget::window("main")},
      {"webview:main", EventTarget::webview("main")},
      {"webviewwindow:main", EventTarget::webview_window("main")},
      {"window:other", EventTarget::window("other")},
      {"anylabel:other", EventTarget::any_label("other")},
  };
  std::set<std::string> native_seen;
  std::map<std::uint32_t, std::string> page_ids;
  for (const auto& [name, target] : targets) {
    // Each target is registered twice, as a native handler and as a page listener in "main", so
    // both paths must give the same set.
    ASSERT_TRUE(handle().listen_as(target, "ping", [&native_seen, name = name](const Event&) {
      native_seen.insert(name);
    }));
    // listen returns the page listener's id, which maps the ids in a delivered script back to
    // target names.
    page_ids[listen(native_webview(), "ping", json::Value(target))] = name;
  }
  // This drains what the page has received so far, so each case sees only its own emission.
  page_events(native_webview());

  struct Case {
    std::optional<EventTarget> target;  // none: plain emit
    std::set<std::string> reached;
  };
  const std::set<std::string> all = {"any",          "anylabel:main", "app",
                                     "window:main",  "webview:main",  "webviewwindow:main",
                                     "window:other", "anylabel:other"};
  // Any listeners receive every emission. An emission to a label reaches every listener with that
  // label and the matching kind, and AnyLabel listeners of that label. For example,
  // window("other") reaches "any", "window:other" and "anylabel:other". AnyLabel("nobody") matches
  // no listener's label, so only "any" is reached.
  const std::vector<Case> cases = {
      {std::nullopt, all},
      {EventTarget::any(), all},
      {EventTarget::any_label("main"),
       {"any", "anylabel:main", "window:main", "webview:main", "webviewwindow:main"}},
      {EventTarget::app(), {"any", "app"}},
      {EventTarget::window("main"), {"any", "anylabel:main", "window:main"}},
      {EventTarget::webview("main"), {"any", "anylabel:main", "webview:main"}},
      {EventTarget::webview_window("main"), {"any", "anylabel:main", "webviewwindow:main"}},
      {EventTarget::window("other"), {"any", "window:other", "anylabel:other"}},
      {EventTarget::any_label("nobody"), {"any"}},
  };
  for (const auto& c : cases) {
    const std::string what = c.target ? json::Value(*c.target).dump() : "emit";
    native_seen.clear();
    auto sent = c.target ? handle().emit_to(*c.target, "ping", Json{{"n", 1}})
                         : handle().emit("ping", Json{{"n", 1}});
    ASSERT_TRUE(sent) << what << ": " << sent.error().message();
    EXPECT_EQ(native_seen, c.reached) << what;

    // The page gets exactly one script per emission. It lists the ids of the addressed listeners,
    // which must be the same set the native handlers form.
    const auto events = page_events(native_webview());
    ASSERT_EQ(events.size(), 1u) << what;
    EXPECT_EQ(events[0].event, "ping");
    EXPECT_EQ(events[0].payload, Json({{"n", 1}}));
    std::set<std::string> page_seen;
    for (auto id : events[0].ids) page_seen.insert(page_ids.at(id));
    EXPECT_EQ(page_seen, c.reached) << what;
  }

  // A caller's filter, and `Any` listeners.
  native_seen.clear();
  // The filter passes only targets labelled "other", yet the Any handler is reached too, so Any
  // handlers do not go through the filter.
  ASSERT_TRUE(handle().emit_filter("ping", nullptr,
                                   [](const EventTarget& t) { return t.label == "other"; }));
  EXPECT_EQ(native_seen, (std::set<std::string>{"any", "window:other", "anylabel:other"}));
}

// "other" listens to "only-here" only for window "main", and "main" does not listen to it at all.
TEST_F(EventBusTest, PagesWithoutListenersOfTheEventGetNoScript) {
  auto other = add_window("other");
  listen(other, "only-here", json::Value(EventTarget::window("main")));
  page_events(native_webview());
  page_events(other);
  ASSERT_TRUE(handle().emit_to(EventTarget::app(), "only-here", 1));
  // A page with no listener of the event gets no script, even though the bus reaches every web
  // view.
  EXPECT_TRUE(page_events(native_webview()).empty());
  // The page has listeners of the event but none is addressed: it still gets the script.
  const auto events = page_events(other);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].ids.empty());
}

// The inner emission is queued until every handler of the outer one has returned. The "late"
// handler is added during delivery and is not called in this emission.
TEST_F(EventBusTest, ANestedEmissionIsDeliveredAfterTheOuterOne) {
  std::vector<std::string> order;
  ASSERT_TRUE(handle().listen_any("outer", [&](const Event& e) {
    order.push_back("outer start " + e.payload);
    ASSERT_TRUE(handle().emit("inner", "nested"));
    // A handler added from inside a delivery takes part from the next emission on.
    ASSERT_TRUE(handle().listen_any("outer", [&](const Event&) { order.push_back("late"); }));
    order.push_back("outer end");
  }));
  ASSERT_TRUE(handle().listen_any("inner", [&](const Event& e) {
    order.push_back("inner " + e.payload);
  }));
  ASSERT_TRUE(handle().emit("outer", 1));
  EXPECT_EQ(order, (std::vector<std::string>{"outer start 1", "outer end", "inner \"nested\""}));
}

TEST_F(EventBusTest, AnEmissionFromAnotherThreadDuringADeliveryIsNotLost) {
  std::atomic<bool> in_slow{false};
  std::atomic<bool> quick_sent{false};
  std::atomic<int> quick{0};
  ASSERT_TRUE(handle().listen_any("quick", [&](const Event&) { ++quick; }));
  // The slow handler spins until the worker's emit has returned. If a second thread's emit blocked
  // on the busy table, this would never finish.
  ASSERT_TRUE(handle().listen_any("slow", [&](const Event&) {
    in_slow = true;
    while (!quick_sent) std::this_thread::yield();
  }));
  std::thread worker([&] {
    while (!in_slow) std::this_thread::yield();
    // The handler table is busy: the emission is queued and this returns at once.
    EXPECT_TRUE(handle().emit("quick", nullptr));
    quick_sent = true;
  });
  ASSERT_TRUE(handle().emit("slow", nullptr));
  worker.join();
  // The thread that held the table delivered the queued emission before letting it go.
  EXPECT_EQ(quick, 1);
}

// A handler (or a caller's target filter) that throws is logged; the handlers after it still get
// the event, and the bus is free for the next emission and for listening, on any thread.
TEST_F(EventBusTest, AThrowingHandlerOrFilterLeavesTheBusWorking) {
  // The capture is installed before any handler runs, so each logged error is recorded.
  auto sink = log::CapturingSink::install();
  std::vector<std::string> seen;
  ASSERT_TRUE(
      handle().listen_any("tick", [](const Event&) { throw std::runtime_error("bad handler"); }));
  ASSERT_TRUE(
      handle().listen_any("tick", [&](const Event& e) { seen.push_back("after " + e.payload); }));
  ASSERT_TRUE(handle().listen_any("tick", [](const Event&) { throw 42; }));
  ASSERT_TRUE(handle().emit("tick", 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"after 1"}));

  // The bus was released: a listener added now is stored at once, and a second emission, from
  // another thread, reaches everybody again.
  ASSERT_TRUE(handle().listen_any("tock", [&](const Event&) { seen.push_back("tock"); }));
  // If the throws had left the table held, this emission from another thread would be lost or
  // would hang.
  std::thread([&] { EXPECT_TRUE(handle().emit("tick", 2)); }).join();
  ASSERT_TRUE(handle().emit("tock"));
  EXPECT_EQ(seen, (std::vector<std::string>{"after 1", "after 2", "tock"}));

  // A target filter that throws lets nothing through, and nothing else breaks.
  seen.clear();
  // listen, unlike listen_any, makes a targeted listener, and only targeted listeners go through a
  // caller's filter.
  ASSERT_TRUE(handle().listen("tock", [&](const Event&) { seen.push_back("targeted"); }));
  ASSERT_TRUE(handle().manager().listeners().emit_filter(
      "tock", nullptr, [](const EventTarget&) -> bool { throw std::logic_error("bad filter"); }));
  ASSERT_TRUE(handle().emit("tock"));
  sink->uninstall();
  // The filtered emission still reached the Any handler ("tock"), and the plain emission reached
  // both listeners ("tock", "targeted").
  EXPECT_EQ(seen, (std::vector<std::string>{"tock", "tock", "targeted"}));
  EXPECT_TRUE(sink->contains(log::Level::Error, "an event handler threw: bad handler"));
  EXPECT_TRUE(sink->contains(log::Level::Error, "an event handler threw: unknown exception"));
  EXPECT_TRUE(sink->contains(log::Level::Error, "an event target filter threw: bad filter"));
}

TEST_F(EventBusTest, OnceUnlistenAndTheTargetsOfWindowsAndWebviews) {
  int once = 0;
  std::vector<std::string> seen;
  // once_any removes itself after the first delivery, so two emissions count 1.
  ASSERT_TRUE(handle().once_any("tick", [&](const Event&) { ++once; }));
  auto window = handle().get_window("main");
  auto webview = handle().get_webview("main");
  ASSERT_TRUE(window && webview);
  auto as_window = window->listen("tick", [&](const Event&) { seen.push_back("window"); });
  auto as_webview = webview->listen("tick", [&](const Event&) { seen.push_back("webview"); });
  ASSERT_TRUE(as_window && as_webview);
  // The two registrations got consecutive ids.
  EXPECT_EQ(*as_webview, *as_window + 1);

  // Each emission reaches only the listener registered for its own target kind, so "window" and
  // "webview" each appear once.
  ASSERT_TRUE(window->emit_to(EventTarget::window("main"), "tick"));
  ASSERT_TRUE(webview->emit_to(EventTarget::webview("main"), "tick"));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"window", "webview"}));

  window->unlisten(*as_window);
  // Unlistening an unknown id is silently ignored.
  handle().unlisten(123456);  // unknown: nothing changes
  seen.clear();
  ASSERT_TRUE(handle().emit("tick"));
  EXPECT_EQ(seen, (std::vector<std::string>{"webview"}));
  // A bad name is refused when listening as well as when emitting.
  EXPECT_FALSE(handle().listen("bad name", [](const Event&) {}));
}

TEST_F(EventBusTest, ABadNameOrPayloadDeliversNothing) {
  int calls = 0;
  ASSERT_TRUE(handle().listen_any("x", [&](const Event&) { ++calls; }));
  listen(native_webview(), "x", json::Value(EventTarget::any()));
  page_events(native_webview());

  auto bad_name = handle().emit("x y", nullptr);
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error().message(),
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: \"x y\"");
  // A payload that cannot be written as JSON (a string that is not UTF-8).
  auto bad_payload = handle().emit("x", Json{{"text", "\xFF"}});
  ASSERT_FALSE(bad_payload);
  EXPECT_TRUE(bad_payload.error().is<error::Json>());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(page_events(native_webview()).empty());
}

}  // namespace
}  // namespace arvel
