// The bridge under the content-security policy "default-src 'self'", in the real web view: the
// bridge test application built with that policy in its configuration, whose HTML the framework
// serves with the policy completed by fresh nonces and the hashes of its inline scripts. The
// page's nonce'd, hashed and same-origin scripts run and its nonce'd style applies, a script
// written at run time and eval do not, commands and channel streams still answer, and every
// violation and console message the page sees is accounted for.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/page_session.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class CspE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_CSP_APP); }
};

TEST_F(CspE2E, ThePageAndTheBridgeWorkUnderThePolicy) {
  ASSERT_TRUE(navigate("arvel://localhost/csp.html"));
  EXPECT_EQ(run("return window.ran;"),
            Json::parse(R"(["nonced inline", "same-origin file", "inline with its hash"])"));
  EXPECT_EQ(run("return getComputedStyle(document.querySelector('h1')).color;"), "rgb(1, 2, 3)");

  const Json seen = run(R"js(return (async () => {
    // What the policy keeps out: a script the page writes at run time, and eval.
    const injected = document.createElement('script');
    injected.textContent = "window.ran.push('written at run time')";
    document.head.append(injected);
    let evaluated = 'evaluated';
    try { eval('1'); } catch (error) { evaluated = error.name; }

    const internals = window.__ARVEL_INTERNALS__;
    // A command, then a stream whose third (raw, 9,000 bytes) and fifth (JSON, 70,000 bytes)
    // messages are parked and fetched.
    const echoed = await internals.invoke('plugin:bridge|echo', { value: { a: [1, 2] } });
    const streamed = await new Promise((resolve, reject) => {
      const received = [];
      let arrived = 0;
      let total = null;
      const id = internals.transformCallback((message) => {
        if (message.end) total = message.index;
        else { received[message.index] = message.message; arrived += 1; }
        if (total !== null && arrived === total) resolve(received);
      });
      internals.invoke('plugin:bridge|stream', { onMessage: `__CHANNEL__:${id}`, count: 5 })
        .catch(reject);
    });
    const shape = (m) => m instanceof ArrayBuffer ? ['buffer', m.byteLength]
      : Array.isArray(m) ? ['array', m.length, m[0], m[8999]] : ['object', m.pad.length];
    // Time for late violation reports.
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { ran: window.ran, evaluated, echoed, streamed: streamed.map(shape),
             violations: window.violations, console: window.consoleMessages };
  })();)js");
  EXPECT_EQ(seen["ran"],
            Json::parse(R"(["nonced inline", "same-origin file", "inline with its hash"])"));
  EXPECT_EQ(seen["evaluated"], "EvalError");
  EXPECT_EQ(seen["echoed"], Json::parse(R"({"a": [1, 2]})"));
  EXPECT_EQ(seen["streamed"], Json::parse(R"([["object", 3], ["object", 700],
    ["array", 9000, 2, 41], ["object", 1500], ["object", 70000]])"))
      << seen;
  // The two refusals above, and the first request over the ipc scheme: "default-src 'self'"
  // covers connections, so the page falls back to the message channel for good, with the bridge's
  // warning. Parked raw bodies then arrive as arrays of numbers, as every raw answer on that
  // channel does.
  EXPECT_EQ(seen["violations"],
            Json::parse(R"([["script-src-elem", "inline"], ["script-src", "eval"],
    ["connect-src", "ipc://localhost/plugin%3Abridge%7Cecho"]])"))
      << seen;
  EXPECT_EQ(seen["console"],
            Json::parse(R"([["warn", "IPC custom protocol failed, Arvel will now use the)"
                        R"( postMessage interface instead TypeError: Load failed"]])"))
      << seen;
}

}  // namespace
}  // namespace arvel::testing
