// The command bridge in the real web view: the bridge test application's page calls commands over
// the "ipc" scheme and, once that fails, over the message channel; bytes travel both ways; a
// channel streams messages that the page puts back in order.
#include <gtest/gtest.h>

#include <memory>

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

TEST_F(BridgeE2E, InvokesAreAnsweredOverTheIpcScheme) {
  const Json result = run(R"(
    const realFetch = window.fetch;
    const seen = [];
    window.fetch = (url, init) => { seen.push(String(url)); return realFetch(url, init); };
    return window.__ARVEL_INTERNALS__.invoke('plugin:bridge|echo', { value: { a: [1, 'x'], b: null } })
      .then((answer) => { window.fetch = realFetch; return [answer, seen]; });
  )");
  EXPECT_EQ(result[0], Json::parse(R"({"a":[1,"x"],"b":null})"));
  EXPECT_EQ(result[1], Json::parse(R"(["ipc://localhost/plugin%3Abridge%7Cecho"])"));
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

TEST_F(BridgeE2E, AfterAFailedFetchThePageUsesTheMessageChannelForGood) {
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
