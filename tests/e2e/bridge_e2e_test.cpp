// The command bridge in the real web view: the bridge test application's page calls commands over
// its socket to the native side, over the "ipc" scheme and, once that fails, over the message
// channel; bytes travel both ways; a channel streams messages that the page puts back in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "tests/e2e/bridge_app/bridge_plugin.h"
#include "tests/support/page_session.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class BridgeE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }
};

// The same application without the web-process extension: every command request goes by fetch
// to the "ipc" scheme, as on a shell that has none.
class BridgeSchemeE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start_without_page_extension(ARVEL_BRIDGE_APP); }
};

// The headers a command sees, in their order, with the values that differ from call to call and
// from program to program (the callback ids, the invoke key) masked.
Json masked_headers(const Json& pairs) {
  Json kept = Json::array();
  for (const Json& pair : pairs) {
    const bool varies =
        pair[0] == "Arvel-Callback" || pair[0] == "Arvel-Error" || pair[0] == "Arvel-Invoke-Key";
    kept.push_back(Json::array({pair[0], varies ? Json("*") : pair[1]}));
  }
  return kept;
}

// Once a fetch of the document has reached the scheme, its requests go over the page's socket:
// fetch sees none of them, and each gets its own answer. A call with headers of its own still
// goes by fetch.
TEST_F(BridgeE2E, InvokesGoOverThePageSocketOnceAFetchHasReachedTheScheme) {
  ASSERT_TRUE(page().navigate("arvel://localhost/"));
  const Json result = run(R"(return (async () => {
    const internals = window.__ARVEL_INTERNALS__;
    const realFetch = window.fetch;
    const seen = [];
    window.fetch = (url, init) => { seen.push(String(url)); return realFetch(url, init); };
    const first = await internals.invoke('plugin:bridge|echo', { value: 'first' });
    const fetchedFirst = seen.length;
    const answers = await Promise.all([1, 2, 3].map((i) =>
      internals.invoke('plugin:bridge|echo', { value: { a: [i, 'x'], b: null } })));
    const fetchedThen = seen.length;
    await internals.invoke('plugin:bridge|echo', { value: 0 }, { headers: { 'X-Own': '1' } });
    const fetchedOwn = seen.length;
    // A referrer policy of the page's own, which fetch alone applies: from now on every request
    // of the document goes by fetch.
    const policy = document.createElement('meta');
    policy.name = 'referrer';
    policy.content = 'no-referrer';
    document.head.appendChild(policy);
    await internals.invoke('plugin:bridge|echo', { value: 1 });
    await internals.invoke('plugin:bridge|echo', { value: 2 });
    window.fetch = realFetch;
    return [first, fetchedFirst, answers, fetchedThen, fetchedOwn, seen.length, seen[0]];
  })();)");
  EXPECT_EQ(result, Json::parse(R"(["first", 1,
    [{"a":[1,"x"],"b":null}, {"a":[2,"x"],"b":null}, {"a":[3,"x"],"b":null}], 1, 2, 4,
    "ipc://localhost/plugin%3Abridge%7Cecho"])"));
  ASSERT_TRUE(page().navigate("arvel://localhost/"));
}

// A command sees the same request over the socket as over the scheme: the headers the engine
// adds (origin, referrer, accept, user agent), the page's, in the same order, and the body.
TEST_F(BridgeE2E, ACommandSeesTheSameRequestOverTheSocketAsOverTheScheme) {
  const Json over_socket = run(R"(return (async () => {
    const internals = window.__ARVEL_INTERNALS__;
    await internals.invoke('plugin:bridge|echo', { value: 1 });
    const realFetch = window.fetch;
    let fetched = 0;
    window.fetch = (url, init) => { fetched += 1; return realFetch(url, init); };
    const headers = await internals.invoke('plugin:bridge|headers');
    const raw = await internals.invoke('plugin:bridge|echo_raw', new Uint16Array([258, 772]));
    window.fetch = realFetch;
    return [fetched, headers, [...new Uint8Array(raw)]];
  })();)");
  ASSERT_EQ(over_socket[0], 0) << over_socket;

  const NoPageExtension without;
  PageSession scheme_page(ARVEL_BRIDGE_APP);
  ARVEL_REQUIRE_SESSION(scheme_page);
  const Json over_scheme = scheme_page.run(R"(return (async () => {
    const internals = window.__ARVEL_INTERNALS__;
    const headers = await internals.invoke('plugin:bridge|headers');
    const raw = await internals.invoke('plugin:bridge|echo_raw', new Uint16Array([258, 772]));
    return [headers, [...new Uint8Array(raw)]];
  })();)");
  EXPECT_EQ(masked_headers(over_socket[1]), masked_headers(over_scheme[0]));
  EXPECT_NE(std::ranges::find(over_socket[1], Json::parse(R"(["Origin", "arvel://localhost"])")),
            over_socket[1].end());
  EXPECT_EQ(over_socket[2], Json::parse("[2, 1, 4, 3]"));
  EXPECT_EQ(over_scheme[1], over_socket[2]);
}

TEST_F(BridgeSchemeE2E, InvokesAreAnsweredOverTheIpcScheme) {
  const Json result = run(R"(
    const realFetch = window.fetch;
    const seen = [];
    window.fetch = (url, init) => { seen.push(String(url)); return realFetch(url, init); };
    const internals = window.__ARVEL_INTERNALS__;
    return internals.invoke('plugin:bridge|echo', { value: { a: [1, 'x'], b: null } })
      .then((answer) => internals.invoke('plugin:bridge|echo', { value: 2 })
        .then((second) => { window.fetch = realFetch; return [answer, second, seen]; }));
  )");
  EXPECT_EQ(result[0], Json::parse(R"({"a":[1,"x"],"b":null})"));
  EXPECT_EQ(result[1], 2);
  EXPECT_EQ(result[2], Json::parse(R"(["ipc://localhost/plugin%3Abridge%7Cecho",
    "ipc://localhost/plugin%3Abridge%7Cecho"])"));
}

TEST_F(BridgeE2E, RawBytesTravelBothWays) {
  const Json result = run(R"(
    const bytes = new Uint8Array(65536).map((_, i) => (i * 7) & 255);
    return window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo_raw', bytes).then((answer) => {
      const back = new Uint8Array(answer);
      return [answer instanceof ArrayBuffer, back.length, back.every((b, i) => b === ((i * 7) & 255))];
    });
  )");
  EXPECT_EQ(result, Json::parse("[true, 65536, true]"));
}

TEST_F(BridgeE2E, ARefusedCommandRejectsWithTheAclText) {
  EXPECT_EQ(run(R"(
    return window.__ARVEL_INTERNALS__.invoke('plugin:app|app_show')
      .then(() => 'resolved', (error) => error);
  )"),
            "Command plugin:app|app_show not allowed by ACL");
}

// A plugin's command handler that throws: the page's promise is rejected with the exception's
// text, and the bridge goes on answering.
TEST_F(BridgeE2E, AThrowingCommandHandlerRejectsAndTheBridgeGoesOn) {
  const Json result = run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    const settle = (p) => p.then((v) => ['resolved', v], (e) => ['rejected', e]);
    return settle(internals.invoke('plugin:bridge|throw'))
      .then((first) => settle(internals.invoke('plugin:bridge|throw'))
        .then((second) => settle(internals.invoke('plugin:bridge|echo', { value: 'still here' }))
          .then((after) => [first, second, after])));
  )");
  EXPECT_EQ(result, Json::parse(R"([["rejected", "the bridge plugin threw"],
                                    ["rejected", "the bridge plugin threw"],
                                    ["resolved", "still here"]])"));
}

TEST_F(BridgeE2E, AChannelStreamsMessagesThatThePageReassemblesInOrder) {
  const Json received = run(R"(
    return window.streamMessages(100).then((messages) => messages.map((m) =>
      m instanceof ArrayBuffer ? ['raw', m.byteLength, new Uint8Array(m)[0]] : ['json', m.i, m.pad.length]));
  )");
  ASSERT_TRUE(received.is_array());
  ASSERT_EQ(received.size(), 100u);
  for (std::uint32_t i = 0; i < 100; ++i) {
    const StreamMessage expected = stream_message(i);
    if (expected.raw) {
      EXPECT_EQ(received[i], Json::array({"raw", expected.size, i & 255})) << i;
    } else {
      EXPECT_EQ(received[i], Json::array({"json", i, expected.size})) << i;
    }
  }
}

// Raw answers of 64 KiB and more come through the shell's web-process extension: each call gets
// its own bytes once, the token its request drew names them, and the page's scripts cannot reach
// the extension's function.
TEST_F(BridgeE2E, LargeRawAnswersComeThroughThePageExtensionEachToItsOwnCall) {
  const Json result = run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    const realFetch = window.fetch;
    const tokens = [];
    window.fetch = (url, init) => realFetch(url, init).then((response) => {
      tokens.push(response.headers.get('Arvel-Page-Body'));
      return response;
    });
    const seeds = [3, 5, 7, 11, 13, 17];
    const size = (1 << 20) + 1;
    const make = (seed) => new Uint8Array(size).map((_, i) => (i * seed) & 255);
    // Headers of the call's own keep it on fetch, where the answer's token can be seen.
    const own = { headers: { 'X-Route': 'fetch' } };
    return Promise.all(seeds.map((seed) => internals.invoke('plugin:bridge|echo_raw', make(seed), own)))
      .then((answers) => {
        window.fetch = realFetch;
        const right = answers.map((answer, k) => answer instanceof ArrayBuffer &&
          answer.byteLength === size &&
          new Uint8Array(answer).every((b, i) => b === ((i * seeds[k]) & 255)));
        return [right, tokens.filter((t) => t !== null).length, new Set(tokens).size,
                typeof window.__ARVEL_BODY__];
      });
  )");
  EXPECT_EQ(result, Json::parse(R"([[true, true, true, true, true, true], 6, 6, "undefined"])"));

  // A small raw answer stays on the scheme stream.
  EXPECT_EQ(run(R"(
    const realFetch = window.fetch;
    let token;
    window.fetch = (url, init) => realFetch(url, init).then((response) => {
      token = response.headers.get('Arvel-Page-Body');
      return response;
    });
    return window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo_raw', new Uint8Array([4, 2]),
                                             { headers: { 'X-Route': 'fetch' } })
      .then((answer) => { window.fetch = realFetch; return [[...new Uint8Array(answer)], token]; });
  )"),
            Json::parse("[[4, 2], null]"));
}

// Two pages whose calls carry the same callback id each get their own large answer: the bytes go
// to the web view whose request they answer, never to another page waiting on that id.
TEST_F(BridgeE2E, ALargeRawAnswerReachesOnlyTheWebViewThatAskedForIt) {
  // Both pages draw the same ids; a seed fills a call's megabyte.
  const std::string same_ids = R"(
    let next = 777000;
    window.crypto.getRandomValues = (array) => { array[0] = next++; return array; };
    const size = (1 << 20) + 7;
    window.ask = (seed, options) => window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo_raw',
      new Uint8Array(size).map((_, i) => (i * seed) & 255), options);
    window.check = (answer, seed) => answer instanceof ArrayBuffer && answer.byteLength === size &&
      new Uint8Array(answer).every((b, i) => b === ((i * seed) & 255));
  )";
  // The main page's answer is held back at the scheme (headers of its own keep the call on
  // fetch), so its call waits with the id in flight. The second page asks over its socket.
  ASSERT_EQ(run(same_ids + R"(
    const realFetch = window.fetch;
    window.releaseHeld = null;
    window.fetch = (url, init) => realFetch(url, init).then((response) =>
      new Promise((resolve) => { window.releaseHeld = () => resolve(response); }));
    window.mainCall = window.ask(3, { headers: { 'X-Route': 'fetch' } })
      .then((answer) => window.check(answer, 3));
    window.fetch = realFetch;
    return new Promise((resolve) => {
      const wait = () => (window.releaseHeld ? resolve(true) : setTimeout(wait, 20));
      wait();
    });
  )"),
            true);

  const auto main_handle = webdriver("GET", "/window");
  ASSERT_TRUE(main_handle);
  ASSERT_EQ(s_page->invoke("plugin:webview|create_webview_window",
                           {{"options", {{"label", "second"}, {"url", "index.html"}}}}),
            Json::parse(R"(["ok", null])"));
  const auto twin = s_page->other_window_handle();
  ASSERT_TRUE(twin);
  ASSERT_TRUE(webdriver("POST", "/window", {{"handle", *twin}}));
  const Json from_twin = run(R"(
    return new Promise((resolve) => {
      const ready = () => window.__ARVEL_INTERNALS__ && document.readyState === 'complete';
      const go = async () => {
        if (!ready()) return setTimeout(go, 20);
        await window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo', { value: 0 });
        )" + same_ids + R"(
        const late = new Promise((settle) => setTimeout(() => settle("no answer"), 10000));
        Promise.race([window.ask(29).then((answer) => window.check(answer, 29)), late])
          .then(resolve);
      };
      go();
    });
  )");
  ASSERT_TRUE(webdriver("POST", "/window", {{"handle", *main_handle}}));
  EXPECT_EQ(from_twin, true);

  EXPECT_EQ(run(R"(
    window.releaseHeld();
    const late = new Promise((settle) => setTimeout(() => settle("no answer"), 10000));
    return Promise.race([window.mainCall, late]);
  )"),
            true);
  (void)s_page->invoke("plugin:window|destroy", {{"label", "second"}});
}

// Channel messages and events sent to one web view from a task arrive in the order they were
// sent, and a page callback that throws does not keep the next ones from arriving.
TEST_F(BridgeE2E, ChannelMessagesAndEventsArriveInTheOrderTheyWereSent) {
  const Json result = run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    const count = 3000;
    const order = [];
    return new Promise((resolve, reject) => {
      const note = (entry) => {
        order.push(entry);
        if (order.length === 2 * count) resolve();
      };
      const onEvent = internals.transformCallback((event) => note(`e${event.payload}`));
      const onMessage = internals.transformCallback((message) => {
        if (message.end) return;
        note(`m${message.message}`);
        if (message.message === 5) throw new Error('a page callback that throws');
      });
      internals.invoke('plugin:event|listen', { event: 'interleaved', target: { kind: 'Any' }, handler: onEvent })
        .then(() => internals.invoke('plugin:bridge|interleave', { onMessage: `__CHANNEL__:${onMessage}`, count }))
        .catch(reject);
    }).then(() => {
      const wrong = order.findIndex((entry, k) => entry !== `${k % 2 ? 'e' : 'm'}${Math.floor(k / 2)}`);
      return wrong === -1 ? 'in order' : order.slice(Math.max(0, wrong - 3), wrong + 3);
    });
  )");
  EXPECT_EQ(result, "in order");
}

TEST_F(BridgeSchemeE2E, AfterAFailedFetchThePageUsesTheMessageChannelForGood) {
  const Json result = run(R"(
    let fetches = 0;
    window.fetch = () => { fetches += 1; return Promise.reject(new TypeError('blocked')); };
    const internals = window.__ARVEL_INTERNALS__;
    return internals.invoke('plugin:bridge|echo', { value: 'first' })
      .then((first) => internals.invoke('plugin:bridge|echo', { value: 'second' })
        .then((second) => [first, second, fetches]));
  )");
  // One failed fetch, then both answers over the message channel.
  EXPECT_EQ(result, Json::parse(R"(["first", "second", 1])"));

  // Refusals come back there too.
  EXPECT_EQ(run(R"(
    return window.__ARVEL_INTERNALS__.invoke('plugin:app|app_show')
      .then(() => 'resolved', (error) => error);
  )"),
            "Command plugin:app|app_show not allowed by ACL");
  // Binary payloads become arrays of numbers on this channel.
  EXPECT_EQ(run(R"(
    return window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo', { value: new Uint8Array([1, 2, 255]) });
  )"),
            Json::parse("[1,2,255]"));
}

}  // namespace
}  // namespace arvel::testing
