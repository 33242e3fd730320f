// The page API in the real web view: the bridge test application's page imports the modules from
// its own origin (arvel_add_application PAGE_API) and its plugin's generated bindings, and each
// command set does what it does on the desktop. Each case runs in a desktop of its own (a window
// manager and a session bus), so the window, menu and tray calls meet real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/page_session.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Each case first loads api.html in the main window and waits for window.arvelApi, so every TEST_F
// body can call api() straight away.
class PageApiE2E : public PageSuite<> {
 protected:
  // start is given the bridge test application once for the whole suite, before any SetUp runs.
  static void SetUpTestSuite() { start(ARVEL_BRIDGE_APP); }
  void SetUp() override {
    PageSuite::SetUp();
    // Returning here keeps a skipped or already failed case from navigating or polling.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(navigate("arvel://localhost/api.html"));
    // The modules load after the document: wait for them.
    const Json ready = run(R"(
      return new Promise((resolve) => {
        const started = Date.now();
        const poll = () => {
          if (window.arvelApi || Date.now() - started > 5000) resolve(Boolean(window.arvelApi));
          else setTimeout(poll, 20);
        };
        poll();
      });)");
    // The poll resolves false once 5000 ms pass without window.arvelApi, so a page whose modules
    // never load fails here with one message instead of inside every case.
    ASSERT_EQ(ready, true) << "the page API modules did not load";
  }

  // Runs `body` (an async function body with `api` in scope) and gives its result, or
  // {"error": text} when it throws.
  static Json api(const std::string& body) {
    // The body is wrapped in an async function so it may use await and return, and the catch turns
    // a rejection into an object; run always gets a JSON value, e.g. throw new Error('x') comes
    // back as {"error": "Error: x"}.
    return run("const api = window.arvelApi;\nreturn (async () => {\n" + body +
               "\n})().catch((error) => ({ error: String(error) }));");
  }
};

TEST_F(PageApiE2E, TheWindowModuleChangesTheWindowOnTheDesktop) {
  // setTitle resolves with no value, so the body returns null to make success compare equal to
  // nullptr, while a failure would come back as an error object.
  EXPECT_EQ(
      api("await api.window.getCurrentWindow().setTitle('Titled by the page API'); return null;"),
      nullptr);
  // Finding a desktop window by the new title shows the change reached the window manager, not
  // only the page's state.
  const auto window = wait_for_window("Titled by the page API", 5s);
  ASSERT_TRUE(window) << "no window took the title";

  EXPECT_EQ(api("await api.window.getCurrentWindow().maximize(); return null;"), nullptr);
  Json maximized;
  // Maximizing is asynchronous on the desktop, so isMaximized is polled up to 50 times at 100 ms,
  // about five seconds, and the loop stops at the first true.
  for (int i = 0; i < 50; ++i) {
    maximized = api("return api.window.getCurrentWindow().isMaximized();");
    if (maximized == true) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(maximized, true);
  // The window manager's own state list is checked as well; only the vertical maximized atom is
  // looked for, so a window maximized both ways passes.
  bool in_state = false;
  for (const auto& atom : net_wm_state(window->id)) {
    in_state = in_state || atom == "_NET_WM_STATE_MAXIMIZED_VERT";
  }
  EXPECT_TRUE(in_state) << "the window manager does not show the window maximised";

  // Every window by label; a label with no window fails with the bridge's own text.
  EXPECT_EQ(api("return (await api.window.getAllWindows()).map((w) => w.label);"),
            Json::array({"main"}));
  // The same failing command is invoked raw: raw[0] is "error" and raw[1] the bridge's text, which
  // the page-side Window must then reject with word for word.
  const Json raw = page().invoke("plugin:window|title", {{"label", "nowhere"}});
  ASSERT_EQ(raw[0], "error") << raw;
  // The rejection lands in api()'s catch as {"error": text}, so equality means the bridge's text
  // reached the page unchanged.
  EXPECT_EQ(api("return await new api.window.Window('nowhere').title();"),
            Json({{"error", raw[1]}}));
}

TEST_F(PageApiE2E, EventListenersHearEmissionsUntilTheyAreRemoved) {
  // listen and once both hear emission 1; after unlisten, emission 2 and the addressed emission 3
  // reach neither, since once has already fired, giving exactly two entries. The 200 ms waits let
  // deliveries land before unlisten and before heard is read.
  const Json heard = api(R"(
    const heard = [];
    const wait = () => new Promise((resolve) => setTimeout(resolve, 200));
    const unlisten = await api.event.listen('api-ping', (e) => heard.push(['listen', e.payload]));
    await api.event.once('api-ping', (e) => heard.push(['once', e.payload]));
    await api.event.emit('api-ping', 1);
    await wait();
    await unlisten();
    await api.event.emit('api-ping', 2);
    await api.event.emitTo('main', 'api-ping', 3);
    await wait();
    return heard;)");
  EXPECT_EQ(heard, Json::parse(R"([["listen", 1], ["once", 1]])"));

  // A window's own listener hears what is addressed to it by label.
  const Json addressed = api(R"(
    const heard = [];
    await api.window.getCurrentWindow().listen('api-to', (e) => heard.push(e.payload));
    await api.event.emitTo({ kind: 'Window', label: 'main' }, 'api-to', 'for main');
    await api.event.emitTo({ kind: 'Window', label: 'other' }, 'api-to', 'for other');
    await new Promise((resolve) => setTimeout(resolve, 200));
    return heard;)");
  EXPECT_EQ(addressed, Json::array({"for main"}));
  // A name the bus refuses comes back as the bridge's text.
  const Json bad = api("return await api.event.emit('bad name!');");
  ASSERT_TRUE(bad.contains("error")) << bad;
  EXPECT_NE(bad["error"].get<std::string>().find("Event name must include only alphanumeric"),
            std::string::npos)
      << bad;
}

TEST_F(PageApiE2E, WebviewAppPathImageAndResources) {
  // Everything is gathered in one page call and returned as one object so each field is asserted
  // on its own below; the image is 2 by 1 RGBA, hence 2 × 1 × 4 = 8 bytes.
  const Json result = api(R"(
    const view = api.webview.getCurrentWebview();
    const size = await view.size();
    const inner = await api.window.getCurrentWindow().innerSize();
    const image = await api.image.Image.new(new Uint8Array([1, 2, 3, 255, 4, 5, 6, 255]), 2, 1);
    const imageSize = await image.size();
    const pixels = Array.from(await image.rgba());
    await image.close();
    const closed = await image.size().catch((error) => String(error));
    return {
      label: view.label,
      sameSize: size.width === inner.width && size.height === inner.height,
      name: await api.app.getName(),
      version: await api.app.getVersion(),
      identifier: await api.app.getIdentifier(),
      joined: await api.path.join('a', 'b', '..', 'c'),
      base: await api.path.basename('/x/y.txt', '.txt'),
      absolute: await api.path.isAbsolute('/x'),
      home: await api.path.homeDir(),
      sep: api.path.sep(),
      imageSize, pixels, closed,
    };)");
  EXPECT_EQ(result["label"], "main");
  EXPECT_EQ(result["sameSize"], true) << result;
  EXPECT_EQ(result["name"], "Bridge Test");
  EXPECT_EQ(result["version"], "0.1.0");
  EXPECT_EQ(result["identifier"], "dev.arvel.bridge-test");
  // join drops 'b' with the '..' that follows it: a, b, .., c gives a/c.
  EXPECT_EQ(result["joined"], "a/c");
  // The suffix '.txt' is stripped along with the directories: '/x/y.txt' gives y.
  EXPECT_EQ(result["base"], "y");
  EXPECT_EQ(result["absolute"], true);
  // HOME may be unset in the test desktop; homeDir is compared only when it is set.
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(result["home"], home);
  }
  EXPECT_EQ(result["sep"], "/");
  EXPECT_EQ(result["imageSize"], Json::parse(R"({"width": 2, "height": 1})"));
  EXPECT_EQ(result["pixels"], Json::parse("[1, 2, 3, 255, 4, 5, 6, 255]"));
  // After close, size() on the image rejects, and the text kept in closed names the resource id.
  EXPECT_NE(result["closed"].get<std::string>().find("resource id"), std::string::npos) << result;
}

TEST_F(PageApiE2E, AMenuItemsActionHearsItsAcceleratorOnTheDesktop) {
  // Items are given three ways: a plain object with an action, a { item: 'Separator' } object and
  // a CheckMenuItem built ahead; menuEvents lives on window so a later run can read it.
  const Json built = api(R"(
    window.menuEvents = [];
    const menu = await api.menu.Menu.new({
      items: [
        await api.menu.Submenu.new({
          text: 'Tools',
          items: [
            { id: 'api-item', text: 'Press me', accelerator: 'CmdOrCtrl+Shift+K',
              action: (id) => window.menuEvents.push(id) },
            { item: 'Separator' },
            await api.menu.CheckMenuItem.new({ id: 'api-check', text: 'Checked', checked: true }),
          ],
        }),
      ],
    });
    await menu.setAsWindowMenu();
    const [tools] = await menu.items();
    const children = await tools.items();
    const check = await tools.get('api-check');
    return {
      kinds: children.map((c) => c.kind),
      text: await children[0].text(),
      checked: await check.isChecked(),
    };)");
  // The kinds show what each entry became: the plain object a MenuItem, the separator a Predefined
  // item, the check item a Check.
  EXPECT_EQ(built["kinds"], Json::parse(R"(["MenuItem", "Predefined", "Check"])")) << built;
  EXPECT_EQ(built["text"], "Press me");
  EXPECT_EQ(built["checked"], true);

  const auto window = wait_for_window("Bridge Test", 5s);
  ASSERT_TRUE(window);
  // --sync waits until the window has focus and --clearmodifiers releases held modifiers, so the
  // accelerator reaches the window menu as typed.
  const std::string keys = "xdotool windowfocus --sync " + std::to_string(window->id) +
                           " key --clearmodifiers ctrl+shift+k";
  // A nonzero status means xdotool failed, so the case stops before waiting for events that cannot
  // come.
  ASSERT_EQ(std::system(keys.c_str()), 0) << keys;
  Json events;
  // The action runs in the page some time after the key press, so menuEvents is polled for about
  // five seconds; exactly one entry shows one press fired the action once.
  for (int i = 0; i < 50; ++i) {
    events = run("return window.menuEvents;");
    if (!events.empty()) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(events, Json::array({"api-item"}));
}

TEST_F(PageApiE2E, ATrayIsMadeFoundAndRemovedByItsId) {
  // getById must give back the icon's own resource id; once removed, getById gives null and a
  // second removeById rejects, its text kept as missing.
  const Json result = api(R"(
    const icon = await api.tray.TrayIcon.new({ id: 'api-tray', tooltip: 'From the page API' });
    const found = await api.tray.TrayIcon.getById('api-tray');
    await icon.setTitle('Titled');
    await api.tray.TrayIcon.removeById('api-tray');
    const gone = await api.tray.TrayIcon.getById('api-tray');
    const missing = await api.tray.TrayIcon.removeById('api-tray').catch((error) => String(error));
    return { id: icon.id, sameRid: found.rid === icon.rid, gone, missing };)");
  EXPECT_EQ(result["id"], "api-tray") << result;
  EXPECT_EQ(result["sameRid"], true);
  EXPECT_EQ(result["gone"], nullptr);
  EXPECT_EQ(result["missing"], "Can't find a tray associated with this id: api-tray");
}

TEST_F(PageApiE2E, TheGeneratedBindingsCallThePluginsCommands) {
  // tick moves the plugin's counter on by one per call, so two calls in a row differ by 1; the 300
  // ms wait gives the parked 9,000-byte message time to arrive after stream resolves.
  const Json result = api(R"(
    const { bridge, core } = api;
    const first = await bridge.tick();
    const second = await bridge.tick();
    const messages = [];
    // The third message is 9,000 raw bytes: parked and fetched, it may come in after the end.
    const channel = new core.Channel((m) =>
      messages.push(m instanceof ArrayBuffer ? `raw:${m.byteLength}` : m.i));
    const streamed = await bridge.stream({ onMessage: channel, count: 3 });
    await new Promise((resolve) => setTimeout(resolve, 300));
    const raw = new Uint8Array(await bridge.echoRaw(new Uint8Array([7, 8, 9])));
    return {
      echoed: await bridge.echo({ value: { list: [1, 'two'] } }),
      ticks: second - first,
      streamed, messages,
      raw: Array.from(raw),
      thrown: await bridge.throw_().catch((error) => String(error)),
      missing: await bridge.echo({}).catch((error) => String(error)),
      exports: Object.keys(bridge).sort(),
    };)");
  EXPECT_EQ(result["echoed"], Json::parse(R"({"list": [1, "two"]})")) << result;
  EXPECT_EQ(result["ticks"], 1);
  EXPECT_EQ(result["streamed"], 3);
  EXPECT_EQ(result["messages"], Json::parse(R"([0, 1, "raw:9000"])"));
  EXPECT_EQ(result["raw"], Json::parse("[7, 8, 9]"));
  EXPECT_EQ(result["thrown"], "the bridge plugin threw");
  // echo without value is refused by the argument check, and its text names both the key and the
  // command.
  EXPECT_EQ(result["missing"],
            "invalid args `value` for command `echo`: command echo missing required key value");
  // The sorted keys list every export of the generated bindings, so a command added to or dropped
  // from the plugin changes this list.
  EXPECT_EQ(result["exports"],
            Json::parse(R"(["echo", "echoRaw", "handlerLog", "headers", "inFlight",
      "interleave", "residentKib", "sleep", "stream", "throw_", "tick"])"));
}

}  // namespace
}  // namespace arvel::testing
