// The command bridge under load and faults in the real web view: thousands of invokes in flight,
// a page reloaded while commands are running, a web view closed under commands in flight, and
// the resident memory over 100,000 invokes. Each case runs on a fresh bridge test application.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "tests/support/page_session.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class LoadE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }

  // Runs the body of an async function in the page without holding the driver's request open
  // (a script may run longer than the driver waits), then polls until it settles: its value, or
  // {"failed": text}; null when it did not settle within `limit`.
  static Json run_long(const std::string& body, std::chrono::seconds limit) {
    run("window.__loadJob = null; (async () => {" + body +
        "})().then((value) => { window.__loadJob = { value }; },"
        " (error) => { window.__loadJob = { failed: String(error), detail: JSON.stringify(error) "
        "}; });"
        " return true;");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // A page busy issuing its calls may not answer a poll in the driver's time: poll again.
      const auto job = page().driver().execute(page().id(), "return window.__loadJob;");
      if (job && job->is_object()) return job->contains("value") ? (*job)["value"] : *job;
      std::this_thread::sleep_for(250ms);
    }
    return nullptr;
  }

  // Polls `plugin:bridge|in_flight` until it equals `count`; its last answer.
  static Json wait_in_flight(int count, std::chrono::seconds limit) {
    Json seen;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      seen = s_page->invoke("plugin:bridge|in_flight");
      if (seen == Json::array({"ok", count})) break;
      std::this_thread::sleep_for(100ms);
    }
    return seen;
  }
};

// Sends 10,000 echo commands at once and waits for all. Each promise must settle with its own
// value; an answer delivered twice would reach a removed callback and warn, so no warning may
// appear, even a while after the last answer.
constexpr const char* k_ten_thousand_in_flight = R"(
  const internals = window.__ARVEL_INTERNALS__;
  // A document's requests take the page's socket, where there is one, once a fetch has reached
  // the scheme.
  await internals.invoke('plugin:bridge|echo', { value: 0 });
  const warnings = [];
  const realWarn = console.warn;
  console.warn = (text) => { if (String(text).includes("Couldn't find callback id")) warnings.push(text); };
  const count = 10000;
  const wrong = [];
  let settled = 0;
  const calls = [];
  for (let i = 0; i < count; i += 1) {
    calls.push(internals.invoke('plugin:bridge|echo', { value: { i } }).then(
      (answer) => { settled += 1; if (answer.i !== i) wrong.push(i); },
      (error) => { settled += 1; wrong.push(String(error)); }));
  }
  await Promise.all(calls);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  console.warn = realWarn;
  return [settled, wrong.slice(0, 5), warnings.length];
)";

// The same application without the web-process extension: requests go by fetch to the "ipc"
// scheme, and to the message channel once a fetch has failed.
class LoadSchemeE2E : public LoadE2E {
 protected:
  static void SetUpTestSuite() { start_without_page_extension(ARVEL_BRIDGE_APP); }
};

TEST_F(LoadE2E, TenThousandInvokesInFlightSettleExactlyOnceEachOverThePageSocket) {
  EXPECT_EQ(run_long(k_ten_thousand_in_flight, 120s), Json::parse("[10000, [], 0]"));
}

TEST_F(LoadSchemeE2E, TenThousandInvokesInFlightSettleExactlyOnceEachOverTheIpcScheme) {
  EXPECT_EQ(run_long(k_ten_thousand_in_flight, 120s), Json::parse("[10000, [], 0]"));
}

TEST_F(LoadSchemeE2E, TenThousandInvokesInFlightSettleExactlyOnceEachOverTheMessageChannel) {
  // One failed fetch moves the page to the message channel for good.
  ASSERT_EQ(run(R"(
    window.fetch = () => Promise.reject(new TypeError('blocked'));
    return window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo', { value: 'switched' });
  )"),
            "switched");
  EXPECT_EQ(run_long(k_ten_thousand_in_flight, 180s), Json::parse("[10000, [], 0]"));
}

TEST_F(LoadSchemeE2E, APageReloadedWhileCommandsRunGetsOnlyWarningsForTheirAnswers) {
  // On the message channel the answers are scripts for the web view, whatever page it shows
  // by then: the reloaded page must not take them for its own calls.
  ASSERT_EQ(run(R"(
    window.fetch = () => Promise.reject(new TypeError('blocked'));
    window.oldPage = true;
    const internals = window.__ARVEL_INTERNALS__;
    return internals.invoke('plugin:bridge|echo', { value: 1 }).then(() => {
      for (let i = 0; i < 20; i += 1) internals.invoke('plugin:bridge|sleep', { ms: 3000 });
      return internals.invoke('plugin:bridge|in_flight');
    });
  )"),
            20);
  s_page->run_detached("setTimeout(() => window.location.reload(), 10); return true;");

  Json fresh;
  for (int i = 0; i < 100 && fresh != "new"; ++i) {
    std::this_thread::sleep_for(50ms);
    fresh = run(R"(
      return document.readyState === 'complete' && window.__ARVEL_INTERNALS__ && !window.oldPage
        ? 'new' : 'old';
    )");
  }
  ASSERT_EQ(fresh, "new");
  const Json seen = run_long(R"(
    const internals = window.__ARVEL_INTERNALS__;
    const stale = [];
    console.warn = (text) => { if (String(text).includes("Couldn't find callback id")) stale.push(text); };
    // Calls of this page, running while the old answers arrive.
    const own = await Promise.all([1, 2, 3, 4, 5].map((i) =>
      internals.invoke('plugin:bridge|sleep', { ms: 3500 + i })));
    const left = await internals.invoke('plugin:bridge|in_flight');
    return [own, stale.length, left];
  )",
                             60s);
  EXPECT_EQ(seen, Json::parse("[[3501, 3502, 3503, 3504, 3505], 20, 0]"));
}

// A second window whose page starts 20 sleeps (over the message channel the second time) is
// destroyed while they wait: every sleep still ends, and the main page goes on.
TEST_F(LoadE2E, AWebViewClosedWithCommandsInFlightLeavesNoCommandRunning) {
  for (const bool channel : {false, true}) {
    SCOPED_TRACE(channel ? "message channel" : "ipc scheme");
    const std::string url =
        std::string("index.html?sleeps=20&ms=1500") + (channel ? "&channel=1" : "");
    ASSERT_EQ(
        s_page->invoke("plugin:webview|create_webview_window",
                       {{"options", {{"label", "second"}, {"title", "Sleepers"}, {"url", url}}}}),
        Json::parse(R"(["ok", null])"));
    ASSERT_EQ(wait_in_flight(20, 20s), Json::parse(R"(["ok", 20])"));
    EXPECT_EQ(s_page->invoke("plugin:window|destroy", {{"label", "second"}}),
              Json::parse(R"(["ok", null])"));
    // Every sleep answers into a web view that is gone, and its thread ends.
    EXPECT_EQ(wait_in_flight(0, 20s), Json::parse(R"(["ok", 0])"));
    EXPECT_EQ(s_page->invoke("plugin:window|get_all_windows"), Json::parse(R"(["ok", ["main"]])"));
    EXPECT_EQ(s_page->invoke("plugin:bridge|echo", {{"value", "alive"}}),
              Json::parse(R"(["ok", "alive"])"));
  }
}

TEST_F(LoadE2E, OneHundredThousandInvokesLeaveTheResidentMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so resident memory grows by design there;
  // the plain build measures it.
  GTEST_SKIP() << "resident memory is measured without AddressSanitizer";
#endif
  const Json kib = run_long(R"(
    const internals = window.__ARVEL_INTERNALS__;
    const rounds = async (count) => {
      for (let done = 0; done < count; done += 1000) {
        const calls = [];
        for (let i = 0; i < 1000; i += 1) {
          calls.push(internals.invoke('plugin:bridge|echo', { value: { i, pad: 'x'.repeat(200) } }));
        }
        await Promise.all(calls);
      }
    };
    // The first rounds warm the allocator and the task runtime up.
    await rounds(20000);
    const warm = await internals.invoke('plugin:bridge|resident_kib');
    await rounds(80000);
    const after = await internals.invoke('plugin:bridge|resident_kib');
    return [warm, after];
  )",
                            600s);
  ASSERT_TRUE(kib.is_array()) << kib;
  const auto warm = kib[0].get<std::int64_t>();
  const auto after = kib[1].get<std::int64_t>();
  ASSERT_GT(warm, 0);
  std::printf("resident KiB after 20,000 invokes: %lld, after 100,000: %lld\n",
              static_cast<long long>(warm), static_cast<long long>(after));
  // 80,000 further requests with their answers are about 40 MB of traffic; what stays must be
  // allocator noise, not a leak per request.
  EXPECT_LT(after - warm, 8 * 1024) << "resident KiB after warm-up " << warm << ", after " << after;
}

}  // namespace
}  // namespace arvel::testing
