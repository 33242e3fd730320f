// What a page can and cannot do with the bridge, in the real web view of the bridge test
// application: a page of another origin in the main window is refused every command, the invoke
// key is in no global of the page, a request with a wrong key is not answered, the message channel
// refuses malformed headers, and the page-side internals cannot be replaced.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "tests/support/loopback_http_server.h"
#include "tests/support/page_session.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class SecurityE2E : public PageSuite<> {
 protected:
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }

  // Waits until the main window shows `url` with its bridge. The driver is asked quietly: while
  // the page changes, a script may find no page to run in.
  static bool wait_for_page(const std::string& url) {
    const std::string script = "return window.location.href === " + Json(url).dump() +
                               " && Boolean(window.__ARVEL_INTERNALS__ &&"
                               " window.__ARVEL_INTERNALS__.invoke)"
                               " && document.readyState === 'complete';";
    for (int i = 0; i < 200; ++i) {
      const auto ready = s_page->driver().execute(s_page->id(), script);
      if (ready && *ready == true) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // The bridge plugin's call counter, moved on by one.
  static int tick() { return s_page->invoke("plugin:bridge|tick").at(1).get<int>(); }
};

// The page's own invoke key, read from the headers of one of its requests.
constexpr const char* k_capture_key = R"(
  const internals = window.__ARVEL_INTERNALS__;
  const realFetch = window.fetch;
  let key = null;
  window.fetch = (url, init) => {
    const headers = init.headers;
    key = headers instanceof Headers ? headers.get('Arvel-Invoke-Key') : headers['Arvel-Invoke-Key'];
    return realFetch(url, init);
  };
  // Headers of the call's own keep it on fetch.
  await internals.invoke('plugin:bridge|echo', { value: 1 }, { headers: { 'X-Route': 'fetch' } });
  window.fetch = realFetch;
)";

TEST_F(SecurityE2E, APageOfAnotherOriginInTheMainWindowIsRefusedEveryCommand) {
  LoopbackHttpServer server("<!doctype html><title>Elsewhere</title><p>another origin</p>");
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(navigate(server.url()));
  ASSERT_EQ(run("return window.location.href;"), server.url());
  EXPECT_GE(server.requests(), 1);

  // Commands of every plugin the application's own pages are granted.
  const Json commands = Json::parse(R"([
    ["plugin:bridge|echo", {"value": 1}], ["plugin:bridge|tick", {}],
    ["plugin:bridge|sleep", {"ms": 1}], ["plugin:window|title", {}],
    ["plugin:window|set_title", {"value": "taken"}], ["plugin:window|destroy", {}],
    ["plugin:webview|webview_size", {}], ["plugin:webview|create_webview_window", {"options": {}}],
    ["plugin:event|listen", {"event": "x", "target": {"kind": "Any"}, "handler": 1}],
    ["plugin:event|emit", {"event": "x"}], ["plugin:app|version", {}],
    ["plugin:path|resolve_directory", {"directory": 14}], ["plugin:image|new", {}],
    ["plugin:resources|close", {"rid": 1}], ["plugin:menu|new", {"kind": "Menu"}],
    ["plugin:tray|new", {"options": {}}]
  ])");
  const Json answers = run("const commands = " + commands.dump() + ";\n" + R"(
    const internals = window.__ARVEL_INTERNALS__;
    return Promise.all(commands.map(([cmd, args]) =>
      internals.invoke(cmd, args).then((value) => ['answered', value], (error) => error)));
  )");
  ASSERT_TRUE(answers.is_array()) << answers;
  ASSERT_EQ(answers.size(), commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string command = commands[i][0];
    EXPECT_EQ(answers[i], "Command " + command + " not allowed by ACL");
  }

  // Back on the application's own page, the first tick is the first that ran.
  ASSERT_TRUE(navigate("arvel://localhost/"));
  EXPECT_EQ(s_page->invoke("plugin:bridge|tick"), Json::parse(R"(["ok", 1])"));
  EXPECT_EQ(s_page->invoke("plugin:window|title"), Json::parse(R"(["ok", "Bridge Test"])"));
}

// A page of another origin keeps sending commands over the message channel while the main window
// leaves it for a page of the application. Until the new page commits the old page still runs,
// and for a load the application asks for, the web view names the new URL from its start; each
// message still counts as the old page's. (A navigation the page sets off leaves the web view's
// URL alone until the new page commits, in this engine; those cases guard the others.)
TEST_F(SecurityE2E, APageLeavingForTheApplicationIsRefusedUntilItIsGone) {
  LoopbackHttpServer server("<!doctype html><title>Leaving</title><p>another origin</p>");
  ASSERT_GT(server.port(), 0);
  struct Case {
    const char* what;
    bool by_the_page;  // the page sets off the navigation, or the application loads the page
    std::string go_to;
    std::string arrive_at;
    bool over_socket = false;  // the page calls over its socket, not over the message channel
  };
  const Case cases[] = {
      {"the page navigates to the application's page", true, "arvel://localhost/",
       "arvel://localhost/"},
      // A registered scheme is the application's own too; this one answers a second late, so the
      // old page runs on through a long load.
      {"the page navigates to a slow page of the application", true, "slow://localhost/",
       "slow://localhost/"},
      // The web view names the new URL from the start of a load the application asks for.
      {"the application loads its page", false, "arvel://localhost/", "arvel://localhost/"},
      // Over the page's socket the request names the origin of the document that sent it.
      {"the page, on its socket, navigates to a slow page", true, "slow://localhost/",
       "slow://localhost/", true},
      {"the application loads its page while the page calls on its socket", false,
       "arvel://localhost/", "arvel://localhost/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(navigate("arvel://localhost/"));
    const int before = tick();
    ASSERT_TRUE(navigate(server.url()));
    // The ipc scheme's requests carry the page's own origin; the targets are the message channel
    // and the socket, which a document takes once a fetch of it has reached the scheme.
    if (c.over_socket) {
      EXPECT_EQ(run(R"(
        const internals = window.__ARVEL_INTERNALS__;
        const realFetch = window.fetch;
        let fetched = 0;
        window.fetch = (url, init) => { fetched += 1; return realFetch(url, init); };
        return internals.invoke('plugin:bridge|tick').catch(() => {})
          .then(() => internals.invoke('plugin:bridge|tick').catch(() => {}))
          .then(() => fetched);
      )"),
                1);
    } else {
      run("window.fetch = () => Promise.reject(new TypeError('blocked')); return true;");
    }
    run(R"(
      const internals = window.__ARVEL_INTERNALS__;
      const burst = () => {
        for (let i = 0; i < 20; i += 1) internals.invoke('plugin:bridge|tick').catch(() => {});
        setTimeout(burst, 1);
      };
      burst();
    )");
    std::this_thread::sleep_for(100ms);
    if (c.by_the_page) {
      run("location.href = " + Json(c.go_to).dump() + ";");
    } else {
      (void)http("POST", s_page->driver().port(), "/session/" + s_page->id() + "/url",
                 Json({{"url", c.go_to}}).dump(), 10s);
    }
    ASSERT_TRUE(wait_for_page(c.arrive_at));
    // Messages still on their way have arrived by now.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(tick(), before + 1);
  }
}

// A frame of another origin in the application's page, which has come to know the invoke key,
// sends a command over the message channel both ways a frame could. The web view's URL is the
// application's; the frame has no message channel to send on.
TEST_F(SecurityE2E, AFrameOfAnotherOriginHasNoMessageChannel) {
  LoopbackHttpServer server(R"(<!doctype html><title>Framed</title><script>
    addEventListener('message', (event) => {
      const message = JSON.stringify({ cmd: 'plugin:bridge|tick', callback: 1, error: 2,
        payload: {}, __ARVEL_INVOKE_KEY__: event.data, options: {} });
      const handlers = window.webkit && window.webkit.messageHandlers;
      const reached = [];
      try { window.ipc.postMessage(message); reached.push('ipc'); } catch (error) {}
      try { handlers.ipc.postMessage(message); reached.push('handler'); } catch (error) {}
      parent.postMessage(reached, '*');
    });
  </script>)");
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(navigate("arvel://localhost/"));
  const int before = tick();
  const Json reached = run(std::string("return (async () => {") + k_capture_key +
                           "const url = " + Json(server.url()).dump() + ";\n" + R"(
    const frame = document.createElement('iframe');
    frame.src = url;
    await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
    const answer = new Promise((resolve) =>
      addEventListener('message', (event) => resolve(event.data), { once: true }));
    frame.contentWindow.postMessage(key, '*');
    const reached = await answer;
    // Time for a message to arrive and its command to run.
    await new Promise((resolve) => setTimeout(resolve, 500));
    frame.remove();
    return reached;
  })();)");
  EXPECT_EQ(reached, Json::array());
  EXPECT_EQ(tick(), before + 1);
}

// A channel body too large for one script is parked for the page to fetch by its id. A page of
// another origin in a second web view, told the id (or counting its way to it), gets the answer an
// unknown id gets; the page the body was sent to still receives it whole.
TEST_F(SecurityE2E, ParkedChannelDataIsFetchedOnlyByItsWebView) {
  LoopbackHttpServer server("<!doctype html><title>Other Origin</title><p>another origin</p>");
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(navigate("arvel://localhost/"));
  // The main page streams three messages; the third (9,000 bytes) is parked. The page holds back
  // its fetch of parked data until the test lets it go, and says which id it asks for.
  const Json data_id = run(R"(
    const realFetch = window.fetch;
    window.heldFetches = [];
    window.fetch = (url, init) => {
      const headers = init && init.headers;
      const id = headers instanceof Headers ? headers.get('Arvel-Channel-Id') : null;
      if (id === null) return realFetch(url, init);
      return new Promise((resolve) =>
        window.heldFetches.push([id, () => resolve(realFetch(url, init))]));
    };
    window.streamed = window.streamMessages(3).then((messages) => messages.map((m) =>
      m instanceof ArrayBuffer ? [m.byteLength, new Uint8Array(m)[0], new Uint8Array(m)[8999]]
                               : typeof m));
    return new Promise((resolve) => {
      const wait = () => (window.heldFetches.length ? resolve(window.heldFetches[0][0])
                                                    : setTimeout(wait, 20));
      wait();
    });
  )");
  ASSERT_TRUE(data_id.is_string()) << data_id;
  const std::uint64_t id = std::stoull(data_id.get<std::string>());

  const auto main_handle = webdriver("GET", "/window");
  ASSERT_TRUE(main_handle);
  EXPECT_EQ(s_page->invoke("plugin:webview|create_webview_window",
                           {{"options", {{"label", "other"}, {"url", server.url()}}}}),
            Json::parse(R"(["ok", null])"));
  const auto other = s_page->other_window_handle();
  ASSERT_TRUE(other);
  ASSERT_TRUE(webdriver("POST", "/window", {{"handle", *other}}));
  // The id and its neighbours, as a page counting ids would try them.
  const Json ids = {id, (id + 1) % (1ull << 32), (id + (1ull << 32) - 1) % (1ull << 32)};
  const Json tried = run("const ids = " + ids.dump() + ";\n" + R"(
    return new Promise((resolve) => {
      const ready = () => window.__ARVEL_INTERNALS__ && document.readyState === 'complete';
      const go = () => {
        if (!ready()) return setTimeout(go, 20);
        const internals = window.__ARVEL_INTERNALS__;
        Promise.all([window.location.origin].concat(ids.map((id) =>
          internals.invoke('plugin:__ARVEL_CHANNEL__|fetch', null,
                           { headers: { 'Arvel-Channel-Id': String(id) } })
            .then((body) => ['fetched', body.byteLength], (error) => error)))).then(resolve);
      };
      go();
    });
  )");
  ASSERT_TRUE(webdriver("POST", "/window", {{"handle", *main_handle}}));
  EXPECT_EQ(tried, Json({server.url().substr(0, server.url().size() - 1), "data not found",
                         "data not found", "data not found"}));

  const Json received = run(R"(
    window.heldFetches.forEach(([, release]) => release());
    return Promise.race([window.streamed,
                         new Promise((resolve) => setTimeout(() => resolve('not received'), 3000))]);
  )");
  EXPECT_EQ(received, Json::parse(R"(["object", "object", [9000, 2, 41]])"));
  (void)s_page->invoke("plugin:window|destroy", {{"label", "other"}});
}

TEST_F(SecurityE2E, TheInvokeKeyIsInNoGlobalOfThePage) {
  const Json found = run(std::string("return (async () => {") + k_capture_key + R"(
    // A copy of the key placed on purpose shows that the search finds one.
    window.keyProbe = { deep: { text: `key=${key}` } };
    const seen = new Set();
    const hits = [];
    const visit = (value, path, depth) => {
      if (typeof value === 'string') {
        if (value.includes(key)) hits.push(path);
        return;
      }
      if (typeof value === 'function') {
        try {
          if (Function.prototype.toString.call(value).includes(key)) hits.push(path + ' (source)');
        } catch (error) {}
      }
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null) return;
      if (seen.has(value) || depth > 5 || value instanceof Node) return;
      seen.add(value);
      for (const name of Reflect.ownKeys(value)) {
        let member;
        try { member = value[name]; } catch (error) { continue; }
        visit(member, path + '.' + String(name), depth + 1);
      }
    };
    visit(window, 'window', 0);
    delete window.keyProbe;
    for (const [name, text] of [['document', document.documentElement.outerHTML],
                                ['cookie', document.cookie],
                                ['localStorage', JSON.stringify(localStorage)],
                                ['sessionStorage', JSON.stringify(sessionStorage)]]) {
      if (text.includes(key)) hits.push(name);
    }
    return [typeof key === 'string' ? key.length : key, seen.size > 1000, hits];
  })();)");
  // A 20-character key was sent; thousands of objects were searched; it is in none of them but
  // the probe.
  EXPECT_EQ(found, Json::parse(R"([20, true, ["window.keyProbe.deep.text"]])"));
}

TEST_F(SecurityE2E, ARequestWithAWrongKeyIsNotAnswered) {
  const Json seen = run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    return (async () => {
      const before = await internals.invoke('plugin:bridge|tick');
      let called = 0;
      const ok = internals.transformCallback(() => { called += 1; }, true);
      const error = internals.transformCallback(() => { called += 1; }, true);
      const wrongKey = 'AAAAAAAAAAAAAAAAAAAA';
      // Over the ipc scheme: the engine ends the dropped request, with no verdict and no body.
      const overScheme = await fetch('ipc://localhost/plugin%3Abridge%7Ctick', {
        method: 'POST',
        body: '{}',
        headers: { 'Content-Type': 'application/json', 'Arvel-Callback': String(ok),
                   'Arvel-Error': String(error), 'Arvel-Invoke-Key': wrongKey },
      }).then((response) => response.text().then((body) =>
        response.status === 200 || response.headers.get('Arvel-Response') !== null || body !== ''),
        () => false);
      // Over the message channel.
      window.ipc.postMessage(JSON.stringify({ cmd: 'plugin:bridge|tick', callback: ok, error,
        payload: {}, __ARVEL_INVOKE_KEY__: wrongKey, options: {} }));
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const after = await internals.invoke('plugin:bridge|tick');
      return [overScheme, called, after - before];
    })();
  )");
  // Nothing answered, no callback ran, and neither request ran the command.
  EXPECT_EQ(seen, Json::parse("[false, 0, 1]"));
}

TEST_F(SecurityE2E, TheMessageChannelRefusesMalformedHeaders) {
  const Json seen = run(std::string("return (async () => {") + k_capture_key + R"(
    const errors = [];
    const realError = console.error;
    console.error = (text) => errors.push(String(text));
    let called = 0;
    const before = await internals.invoke('plugin:bridge|tick');
    for (const headers of [{ 'bad name': 'v' }, { 'X-Ok': 'a\nb' }, { 'X-Ok': 'a\u0000b' },
                           { '': 'v' }, { 'X-Ok:': 'v' }, { 'X-Ok': 'a\u007fb' }]) {
      const ok = internals.transformCallback(() => { called += 1; }, true);
      const error = internals.transformCallback(() => { called += 1; }, true);
      window.ipc.postMessage(JSON.stringify({ cmd: 'plugin:bridge|tick', callback: ok, error,
        payload: {}, __ARVEL_INVOKE_KEY__: key, options: { headers } }));
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));
    console.error = realError;
    const after = await internals.invoke('plugin:bridge|tick');
    return [errors, called, after - before];
  })();)");
  EXPECT_EQ(seen, Json::array(
                      {Json::array({"invalid header `bad name` `v`", "invalid header `X-Ok` `a\nb`",
                                    std::string("invalid header `X-Ok` `a\0b`", 27),
                                    "invalid header `` `v`", "invalid header `X-Ok:` `v`",
                                    "invalid header `X-Ok` `a\x7F"
                                    "b`"}),
                       0, 1}));
}

TEST_F(SecurityE2E, ThePageSideInternalsCannotBeReplaced) {
  const Json seen = run(R"(
    const internals = window.__ARVEL_INTERNALS__;
    const names = ['postMessage', 'metadata', '__ARVEL_PATTERN__', 'ipc', 'convertFileSrc',
                   'transformCallback', 'unregisterCallback', 'runCallback', 'callbacks', 'invoke'];
    const originals = names.map((name) => internals[name]);
    const path = internals.plugins.path;
    const taken = [];
    const attempt = (label, change) => {
      try { change(); taken.push(label); } catch (error) { /* refused */ }
    };
    const hijack = () => 'hijacked';
    for (const [owner, name] of [[window, '__ARVEL_INTERNALS__'], [window, 'isArvel'],
                                 [window, '__ARVEL_EVENT_PLUGIN_INTERNALS__'],
                                 ...names.map((name) => [internals, name]),
                                 [internals.plugins, 'path']]) {
      attempt(`assign ${name}`, () => { 'use strict'; owner[name] = hijack; });
      attempt(`delete ${name}`, () => { 'use strict'; delete owner[name]; });
      attempt(`define ${name}`, () => Object.defineProperty(owner, name, { value: hijack }));
    }
    attempt('pattern member', () => { 'use strict'; internals.__ARVEL_PATTERN__.pattern = 'x'; });
    attempt('ipc member', () => { 'use strict'; internals.ipc.extra = 1; });
    // An ordinary member can be replaced: the attempts themselves work.
    attempt('control', () => { 'use strict'; internals.plugins.control = hijack; });
    const intact = window.__ARVEL_INTERNALS__ === internals && window.isArvel === true &&
      names.every((name, i) => internals[name] === originals[i]) && internals.plugins.path === path;
    return internals.invoke('plugin:bridge|echo', { value: 'still mine' })
      .then((answer) => [taken, intact, answer]);
  )");
  EXPECT_EQ(seen, Json::parse(R"([["control"], true, "still mine"])"));
}

}  // namespace
}  // namespace arvel::testing
