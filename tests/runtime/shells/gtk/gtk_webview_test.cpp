// A real window and web view: page content from a custom scheme, a `fetch` POST to a second
// scheme answered from another thread, the message channel, and script evaluation.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "runtime/platform/data_store.h"
#include "shell_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace arvel::runtime::gtk::testing {
namespace {

// Builds a response with the given status, a Content-Type and a wildcard
// Access-Control-Allow-Origin header. The body is the string's bytes copied one for one. The
// wildcard origin is what lets a page on one scheme read an answer from another: the page below is
// on arvel and fetches from ipc.
platform::HttpResponse text_response(std::uint16_t status, std::string type, std::string body) {
  platform::HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", std::move(type)}, {"Access-Control-Allow-Origin", "*"}};
  response.body.assign(body.begin(), body.end());
  return response;
}

// Turns a raw byte body into a string byte for byte, with no decoding. An empty body gives an
// empty string.
std::string body_text(const std::vector<std::uint8_t>& body) {
  return {body.begin(), body.end()};
}

// Posts two fetches and reports each outcome over the message channel.
constexpr const char* k_page = R"(<!doctype html><html><head><title>bridge</title><script>
async function run() {
  try {
    const r = await fetch('ipc://localhost/plugin%3Atest%7Cecho?x=1', {
      method: 'POST', body: 'ping', headers: {'Content-Type': 'text/plain', 'Arvel-Callback': '7'}});
    window.ipc.postMessage('fetched:' + r.status + ':' + r.headers.get('X-Answer') + ':' + await r.text());
  } catch (e) { window.ipc.postMessage('fetch failed: ' + e); }
  try {
    const r = await fetch('arvel://localhost/dropped', {method: 'POST', body: ''});
    window.ipc.postMessage('dropped:' + r.status + ':' + (await r.text()).length);
  } catch (e) { window.ipc.postMessage('dropped fetch failed: ' + e); }
}
run();
</script></head><body>bridge</body></html>)";

// Adds nothing to ShellFixture. It only groups these tests under their own name, so each gets the
// fixture's shell, pump_until and pump_for.
class GtkWebviewTest : public ShellFixture {};

// The page loads from the arvel scheme and its script makes two fetches. Everything the web view
// reports lands in the vectors below. The handlers capture these locals by reference, so the
// locals must live as long as the web view.
TEST_F(GtkWebviewTest, PageTalksToNativeOverSchemesAndMessageChannel) {
  // Stays empty until the ipc scheme handler runs. The asserts below check what that handler was
  // given.
  std::optional<platform::HttpRequest> echo_request;
  std::vector<std::string> messages;
  std::vector<std::string> message_urls;
  std::vector<std::string> titles;
  std::vector<std::string> loads;

  platform::WebviewAttributes attributes;
  attributes.url = "arvel://localhost/";
  // Serves k_page for every URI but one. The page's second fetch comes back here; returning
  // without respond destroys the responder unanswered.
  attributes.custom_protocols["arvel"] = [](platform::HttpRequest request,
                                            std::unique_ptr<platform::Responder> responder) {
    if (request.uri == "arvel://localhost/dropped") return;  // dropped unanswered
    responder->respond(text_response(200, "text/html", k_page));
  };
  // The request is copied into echo_request before the worker starts. The worker then touches only
  // its own moved captures: the responder and the body as text.
  attributes.custom_protocols["ipc"] = [&](platform::HttpRequest request,
                                           std::unique_ptr<platform::Responder> responder) {
    echo_request = request;
    // Answered from a worker thread, as command answers are.
    std::thread([responder = std::move(responder), body = body_text(request.body)]() mutable {
      // The answer is "pong:" plus the request body, so the page's "ping" gives "pong:ping".
      auto response = text_response(200, "text/plain", "pong:" + body);
      response.headers.emplace_back("X-Answer", "yes");
      // Without this exposure, r.headers.get('X-Answer') in the page would return null across
      // origins. messages[0] would then read "fetched:200:null:pong:ping".
      response.headers.emplace_back("Access-Control-Expose-Headers", "X-Answer");
      // respond is called after the scheme handler has returned. The detached thread ends once it
      // has responded and is never joined.
      responder->respond(std::move(response));
    }).detach();
  };
  platform::WebviewHandlers handlers;
  // Each window.ipc.postMessage arrives as a request. Its body is the message text and its uri is
  // the URL of the posting document, not the ipc endpoint.
  handlers.ipc = [&](platform::HttpRequest request) {
    messages.push_back(body_text(request.body));
    message_urls.push_back(request.uri);
  };
  // Titles are kept in order of report: front is the first one, back the latest.
  handlers.document_title_changed = [&](const std::string& title) { titles.push_back(title); };
  // Any event other than Started is written as "finished", so loads reads like "started X",
  // "finished X".
  handlers.page_load = [&](platform::PageLoadEvent event, const std::string& url) {
    loads.push_back((event == platform::PageLoadEvent::Started ? "started " : "finished ") + url);
  };

  platform::WindowAttributes window_attributes;
  window_attributes.title = "bridge";
  auto window = shell->window_system().create_window(window_attributes);
  ASSERT_TRUE(window.has_value());
  // No data-store directory is given. The data-store test passes data_store_directory(id) in this
  // place instead.
  auto context = shell->web().create_web_context(std::nullopt, false);
  // The last argument is the as_child flag that GtkWindowTest::make_webview forwards. false makes
  // this the window's main web view.
  auto webview = shell->web().create_webview(**window, *context, attributes, handlers, false);
  ASSERT_TRUE(webview.has_value()) << webview.error().message();

  // run() posts once after each fetch whether it succeeded or threw, so exactly two messages come
  // from the page.
  ASSERT_TRUE(pump_until([&] { return messages.size() >= 2; })) << "page never reported back";

  ASSERT_TRUE(echo_request.has_value());
  EXPECT_EQ(echo_request->method, "POST");
  EXPECT_EQ(echo_request->uri, "ipc://localhost/plugin%3Atest%7Cecho?x=1");
  EXPECT_EQ(body_text(echo_request->body), "ping");
  // The page sent "Arvel-Callback" and the lookup uses lower case. header() is expected to match
  // names without regard to case.
  EXPECT_EQ(echo_request->header("arvel-callback"), "7");
  // The engine adds the posting document's origin, without a trailing slash, even though the page
  // set no Origin itself.
  EXPECT_EQ(echo_request->header("Origin"), "arvel://localhost");
  EXPECT_EQ(messages[0], "fetched:200:yes:pong:ping");
  // A responder dropped unanswered answers an empty 500.
  EXPECT_EQ(messages[1], "dropped:500:0");
  EXPECT_EQ(message_urls[0], "arvel://localhost/");

  ASSERT_TRUE(pump_until([&] { return !titles.empty(); }));
  // The first title reported is the one from the page's own title tag.
  EXPECT_EQ(titles.front(), "bridge");
  // Both load events name the page URL, Started before Finished.
  ASSERT_TRUE(pump_until([&] { return loads.size() >= 2; }));
  EXPECT_EQ(loads[0], "started arvel://localhost/");
  EXPECT_EQ(loads[1], "finished arvel://localhost/");

  // 6 * 7 gives "evaluated 42" as the title. The script also posts location.href as the third
  // message.
  ASSERT_TRUE((*webview)->evaluate_script(
      "document.title = 'evaluated ' + (6 * 7); window.ipc.postMessage(location.href)"));
  // The title change and the message come through separate handlers, so the wait needs both.
  ASSERT_TRUE(pump_until([&] { return titles.back() == "evaluated 42" && messages.size() >= 3; }));
  EXPECT_EQ(messages[2], "arvel://localhost/");
  // value_or("") makes a missing URL fail the comparison instead of throwing.
  EXPECT_EQ((*webview)->url().value_or(""), "arvel://localhost/");
}

// Navigation the framework refuses never loads; scripts run at document start, where asked.
TEST_F(GtkWebviewTest, NavigationPolicyAndInitializationScripts) {
  // Holds every URL the navigation handler was asked about, whether it allowed it or not.
  std::vector<std::string> asked;
  std::vector<std::string> messages;
  platform::WebviewAttributes attributes;
  attributes.url = "arvel://localhost/first";
  // window.__early becomes true only if document.body is exactly null when the script runs. typeof
  // null is 'object', so the first check passes for null and the second pins it down.
  attributes.initialization_scripts.push_back(
      {"window.__early = typeof document.body === 'object' && document.body === null;", true});
  attributes.custom_protocols["arvel"] = [](platform::HttpRequest request,
                                            std::unique_ptr<platform::Responder> responder) {
    // The page posts its pathname and __early. If the initialization script had run too late, the
    // first message would read "/first false". If it had not run at all, it would read "/first
    // undefined".
    const std::string page = "<!doctype html><title>" + request.uri +
                             "</title><script>window.ipc.postMessage(location.pathname + ' ' + "
                             "window.__early)</script>";
    responder->respond(text_response(200, "text/html", page));
  };
  platform::WebviewHandlers handlers;
  handlers.ipc = [&](platform::HttpRequest request) {
    messages.push_back(body_text(request.body));
  };
  // Refuses any URL containing "forbidden" and allows all others. The initial load is asked too,
  // as asked[0] shows.
  handlers.navigation = [&](const std::string& url) {
    asked.push_back(url);
    return url.find("forbidden") == std::string::npos;
  };

  auto window = shell->window_system().create_window({});
  ASSERT_TRUE(window.has_value());
  auto context = shell->web().create_web_context(std::nullopt, false);
  auto webview = shell->web().create_webview(**window, *context, attributes, handlers, false);
  ASSERT_TRUE(webview.has_value());
  ASSERT_TRUE(pump_until([&] { return !messages.empty(); }));
  // The script ran before the page's own, when the document had no body yet.
  EXPECT_EQ(messages[0], "/first true");

  // load_url still reports true for a URL the handler will refuse. The refusal shows only in what
  // never loads.
  ASSERT_TRUE((*webview)->load_url("arvel://localhost/forbidden"));
  ASSERT_TRUE(pump_until([&] { return asked.size() >= 2; }));
  // Waits 100 ms more after the refusal. A page that had loaded anyway would have posted in that
  // time, and the count would be 2.
  pump_for(100ms);
  EXPECT_EQ(messages.size(), 1u);
  ASSERT_TRUE((*webview)->load_url("arvel://localhost/second"));
  ASSERT_TRUE(pump_until([&] { return messages.size() >= 2; }));
  EXPECT_EQ(messages[1], "/second true");
  // Each navigation was asked about exactly once, in the order it was started.
  EXPECT_EQ(asked,
            (std::vector<std::string>{"arvel://localhost/first", "arvel://localhost/forbidden",
                                      "arvel://localhost/second"}));
}

// A message names the document that posted it. A page still runs while the web view loads another
// until the answer commits; the web view then already reports the new URL, but the page's
// messages keep the page's own. Frames below the top one have no message channel at all.
TEST_F(GtkWebviewTest, AMessageCarriesTheUrlOfTheDocumentThatPostedIt) {
  // Pairs the URL of the posting document with the message text.
  struct Message {
    std::string url;
    std::string text;
  };
  std::vector<Message> messages;
  // Keeps the arvel responder alive so the navigation's answer stays pending. Letting it go
  // unanswered would give an empty 500, as the first test shows.
  std::unique_ptr<platform::Responder> held;
  platform::WebviewAttributes attributes;
  // The start page is on the other scheme. Its iframe is on the same scheme, so the frame's
  // parent.postMessage is not blocked by origin.
  attributes.url = "other://site/";
  attributes.custom_protocols["other"] = [](platform::HttpRequest request,
                                            std::unique_ptr<platform::Responder> responder) {
    // The frame reports what it can reach and tries both ways of posting.
    constexpr const char* k_frame = R"(<!doctype html><script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      const seen = [typeof window.ipc, typeof (handlers && handlers.ipc)];
      try { window.ipc.postMessage('from the frame'); } catch (e) {}
      try { handlers.ipc.postMessage('from the frame'); } catch (e) {}
      parent.postMessage(seen.join(' '), '*');
    </script>)";
    constexpr const char* k_top = R"(<!doctype html><script>
      addEventListener('message', (event) => {
        // The engine's handler is not in the page's own script world either.
        const handlers = window.webkit && window.webkit.messageHandlers;
        window.ipc.postMessage('frame: ' + event.data + ', top: ' + typeof (handlers && handlers.ipc));
      });
    </script><iframe src="other://site/frame"></iframe>)";
    responder->respond(
        text_response(200, "text/html", request.uri == "other://site/frame" ? k_frame : k_top));
  };
  // The target of the navigation is held unanswered until the test lets it go.
  attributes.custom_protocols["arvel"] = [&](platform::HttpRequest,
                                             std::unique_ptr<platform::Responder> responder) {
    // Storing the responder without calling respond keeps the request open until the test answers
    // it.
    held = std::move(responder);
  };
  platform::WebviewHandlers handlers;
  handlers.ipc = [&](platform::HttpRequest request) {
    messages.push_back({request.uri, body_text(request.body)});
  };

  auto window = shell->window_system().create_window({});
  ASSERT_TRUE(window.has_value());
  auto context = shell->web().create_web_context(std::nullopt, false);
  auto webview = shell->web().create_webview(**window, *context, attributes, handlers, false);
  ASSERT_TRUE(webview.has_value());
  ASSERT_TRUE(pump_until([&] { return !messages.empty(); }));
  // The 200 ms wait leaves time for any message the frame might manage to post.
  pump_for(200ms);
  // Only the top page's report arrived.
  EXPECT_EQ(messages.size(), 1u) << messages.front().text;
  // The frame saw neither window.ipc nor the engine's handler. The top page can reach window.ipc
  // but not the engine's handler.
  EXPECT_EQ(messages.back().text, "frame: undefined undefined, top: undefined");
  EXPECT_EQ(messages.back().url, "other://site/");

  // The page keeps posting while the web view waits for the next one.
  ASSERT_TRUE(
      (*webview)->evaluate_script("setInterval(() => window.ipc.postMessage('still here'), 2);"));
  // The new target goes to the arvel handler, which holds it.
  ASSERT_TRUE((*webview)->load_url("arvel://localhost/target"));
  // A non-null held means the request reached the handler. From here on, the old page is still
  // running its 2 ms interval.
  ASSERT_TRUE(pump_until([&] { return held != nullptr; }));
  const std::size_t when_held = messages.size();
  // Twenty more messages while the navigation is pending show that the old page really kept
  // posting.
  ASSERT_TRUE(pump_until([&] { return messages.size() >= when_held + 20; }));
  // url() already names the pending target while the old page is still posting.
  EXPECT_EQ((*webview)->url().value_or(""), "arvel://localhost/target");
  std::size_t elsewhere = 0;
  // A true comparison adds 1, so elsewhere counts the messages that carried any URL other than the
  // old page's.
  for (const Message& message : messages) elsewhere += message.url != "other://site/";
  EXPECT_EQ(elsewhere, 0u) << "of " << messages.size();

  // Answering lets the navigation commit. The new document posts 'arrived' as soon as its script
  // runs.
  held->respond(text_response(200, "text/html",
                              "<!doctype html><script>window.ipc.postMessage('arrived')</script>"));
  ASSERT_TRUE(pump_until([&] { return messages.back().text == "arrived"; }));
  // The new document's message carries its own URL.
  EXPECT_EQ(messages.back().url, "arvel://localhost/target");
}

// A response the page cannot show becomes a download: the framework picks (or refuses) where
// it goes and hears how it ended, once.
TEST_F(GtkWebviewTest, DownloadsAskForADestinationAndReportTheirEnd) {
  // The process id in the name keeps parallel test processes out of each other's directory.
  const auto directory =
      std::filesystem::temp_directory_path() / ("arvel-gtk-download-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  struct Started {
    std::string url;
    std::string suggested;
  };
  std::vector<Started> started;
  // Each entry holds the URL, the final path if any, and whether the download succeeded.
  std::vector<std::tuple<std::string, std::optional<std::string>, bool>> completed;

  // The page saves a blob through a link with the "download" attribute.
  platform::WebviewAttributes attributes;
  attributes.url = "arvel://localhost/";
  attributes.custom_protocols["arvel"] = [](platform::HttpRequest,
                                            std::unique_ptr<platform::Responder> responder) {
    // On every load the page makes a blob link named report.bin and clicks it. The reload below
    // therefore starts a second download.
    responder->respond(text_response(200, "text/html", R"(<!doctype html><script>
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob(['0123456789']));
      link.download = 'report.bin';
      document.documentElement.appendChild(link);
      link.click();
    </script>)"));
  };
  platform::WebviewHandlers handlers;
  // destination comes in holding the suggested path, whose file name is report.bin. The handler
  // may rewrite it; returning true accepts the download and false refuses it.
  handlers.download_started = [&](const std::string& url, std::string& destination) {
    started.push_back({url, destination});
    // The first call accepts and points the file into the test directory. Every later call returns
    // false.
    if (started.size() > 1) return false;  // the second one is refused
    destination = (directory / "saved.bin").string();
    return true;
  };
  handlers.download_completed = [&](const std::string& url, std::optional<std::string> path,
                                    bool success) { completed.emplace_back(url, path, success); };

  auto window = shell->window_system().create_window({});
  ASSERT_TRUE(window.has_value());
  auto context = shell->web().create_web_context(std::nullopt, false);
  auto webview = shell->web().create_webview(**window, *context, attributes, handlers, false);
  ASSERT_TRUE(webview.has_value());
  // Waits for the first download to end. On timeout the message shows how many downloads had
  // started.
  ASSERT_TRUE(pump_until([&] { return !completed.empty(); })) << "started " << started.size();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(started[0].url.starts_with("blob:arvel://localhost/")) << started[0].url;
  EXPECT_EQ(std::filesystem::path(started[0].suggested).filename(), "report.bin");
  // The end is reported with the same URL as the start, the chosen path, and success.
  EXPECT_EQ(completed[0], std::make_tuple(started[0].url,
                                          std::optional((directory / "saved.bin").string()), true));
  std::ifstream saved(directory / "saved.bin");
  // The saved file holds the ten bytes of the blob.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "0123456789");

  // The reload runs the page script again, which starts the second download, the one that gets
  // refused.
  ASSERT_TRUE((*webview)->reload());
  ASSERT_TRUE(pump_until([&] { return started.size() >= 2; }));
  // The 200 ms after the refusal would catch a completion report for it; the count must stay at
  // one.
  pump_for(200ms);
  EXPECT_EQ(completed.size(), 1u) << "a refused download was reported as ended";
  // Reached only if no ASSERT above failed; otherwise the directory is left behind.
  std::filesystem::remove_all(directory);
}

// A web view with a data store identifier keeps its website data in the store's own directory:
// another store does not see it, the stores are listed, and one no web view uses is removed.
TEST_F(GtkWebviewTest, DataStoresKeepWebsiteDataApartAndAreRemovedWhenUnused) {
  // The name carries the process id. remove_all clears anything already there, so the listing
  // later sees only the stores made here.
  const auto root =
      std::filesystem::temp_directory_path() / ("arvel-gtk-stores-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // Set before any directory is derived, so every data_store_directory call below lands under
  // root.
  shell->web().set_data_store_root(root.string());
  const platform::DataStoreIdentifier first{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                            0,    1,    2,    3,    4,    5,    6,    7};
  const platform::DataStoreIdentifier second{0xff, 0xee, 0, 0, 0, 0, 0, 0,
                                             0,    0,    0, 0, 0, 0, 0, 0x01};
  const auto first_directory = shell->web().data_store_directory(first);
  // The store's directory is named from its identifier, in the form the expected string shows.
  ASSERT_EQ(first_directory, (root / "12345678-9abc-def0-0001-020304050607").string());

  // The page reports what it finds, then stores a value and a cookie.
  arvel::testing::LoopbackHttpServer server(R"(<!doctype html><script>
    window.ipc.postMessage('found ' + localStorage.getItem('kept') + ' [' + document.cookie + ']');
    localStorage.setItem('kept', 'yes');
    document.cookie = 'visited=1; max-age=86400; path=/';
  </script>)");
  // A port of 0 means the loopback server never started listening.
  ASSERT_NE(server.port(), 0);
  std::vector<std::string> messages;
  platform::WebviewHandlers handlers;
  handlers.ipc = [&](platform::HttpRequest request) {
    messages.push_back(body_text(request.body));
  };
  platform::WebviewAttributes attributes;
  attributes.url = server.url();
  // Holds the window, context and web view as shared owners. Assigning an empty Opened releases
  // all three.
  struct Opened {
    std::shared_ptr<platform::NativeWindow> window;
    std::shared_ptr<platform::NativeWebContext> context;
    std::shared_ptr<platform::NativeWebview> webview;
  };
  // Each call opens a new window whose context points at the given store's directory. It waits for
  // the page's first report, then 300 ms more so localStorage and the cookie are written.
  auto open_in = [&](const platform::DataStoreIdentifier& id) {
    Opened opened;
    opened.window = shell->window_system().create_window({}).value_or(nullptr);
    opened.context = shell->web().create_web_context(shell->web().data_store_directory(id), false);
    // Counting first means the wait only passes on this web view's own report.
    const std::size_t before = messages.size();
    auto webview =
        shell->web().create_webview(*opened.window, *opened.context, attributes, handlers, false);
    EXPECT_TRUE(webview.has_value());
    if (webview) opened.webview = *webview;
    EXPECT_TRUE(pump_until([&] { return messages.size() > before; }));
    pump_for(300ms);  // the page stores its data
    return opened;
  };

  Opened first_store = open_in(first);
  // A fresh store has no 'kept' value and no cookie.
  EXPECT_EQ(messages.back(), "found null []");
  Opened second_store = open_in(second);
  // The second store opens the same server URL and still finds nothing, so the first store's data
  // did not leak into it.
  EXPECT_EQ(messages.back(), "found null []") << "the second store saw the first one's data";
  ASSERT_TRUE(first_store.webview->reload());
  const std::size_t before_reload = messages.size();
  ASSERT_TRUE(pump_until([&] { return messages.size() > before_reload; }));
  // After a reload, the first store finds the value and cookie its page stored on the first visit.
  EXPECT_EQ(messages.back(), "found yes [visited=1]");
  // Cookies persist as a file inside the first store's own directory.
  EXPECT_TRUE(
      std::filesystem::exists(root / "12345678-9abc-def0-0001-020304050607" / "cookies.sqlite"));

  // The outer optional is empty until the callback runs. The inner expected then tells a list from
  // an error text.
  std::optional<std::expected<std::vector<platform::DataStoreIdentifier>, std::string>> listed;
  std::optional<std::expected<void, std::string>> removed;
  // Resets first so the wait can only be satisfied by this request's answer.
  auto list = [&] {
    listed.reset();
    shell->web().fetch_data_store_identifiers([&](auto result) { listed.emplace(result); });
    EXPECT_TRUE(pump_until([&] { return listed.has_value(); }));
  };
  auto remove = [&](const platform::DataStoreIdentifier& id) {
    removed.reset();
    shell->web().remove_data_store(id, [&](auto result) { removed.emplace(result); });
    EXPECT_TRUE(pump_until([&] { return removed.has_value(); }));
  };
  // Something else in the root is not a store.
  std::filesystem::create_directories(root / "not-a-store");
  list();
  ASSERT_TRUE(listed && *listed);
  // The not-a-store directory is skipped, and the two stores come back in the order shown.
  EXPECT_EQ(**listed, (std::vector<platform::DataStoreIdentifier>{first, second}));

  // The first store is still used by first_store's web view, so removal is refused with this exact
  // message.
  remove(first);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, std::unexpected(std::string(
                          "the data store 12345678-9abc-def0-0001-020304050607 is in use by a "
                          "web view")));
  // Closing the window and dropping the shared owners frees the store. The 100 ms pump lets that
  // take effect before the next removal.
  first_store.window->close();
  first_store = {};
  pump_for(100ms);
  remove(first);
  // If this fails, the stream prints the error text that came back.
  ASSERT_TRUE(removed && *removed) << removed->error();
  EXPECT_FALSE(std::filesystem::exists(*first_directory));
  // Removing the same identifier again fails, because no store by that identifier is left.
  remove(first);
  EXPECT_EQ(*removed,
            std::unexpected(std::string(
                "no data store has the identifier 12345678-9abc-def0-0001-020304050607")));
  list();
  ASSERT_TRUE(listed && *listed);
  // Only the second store is listed now.
  EXPECT_EQ(**listed, (std::vector<platform::DataStoreIdentifier>{second}));
  std::filesystem::remove_all(root);
}

// A window's theme is the screen's on GTK: each getter reports what its window and page show,
// also after another window asked for another theme.
TEST_F(GtkWebviewTest, EachWindowReportsTheThemeItsPageShows) {
  // Each window keeps every report its page made, so back() is the page's latest scheme.
  struct Shown {
    std::shared_ptr<platform::NativeWindow> window;
    std::shared_ptr<platform::NativeWebview> webview;
    std::vector<std::string> schemes;  // what the page's media query said, in order
  };
  // Both windows' web views share this one context.
  auto context = shell->web().create_web_context(std::nullopt, false);
  // Both windows get the same page. It reports the current scheme once on load and again each time
  // the media query changes.
  auto open = [&](Shown& shown) {
    platform::WebviewAttributes attributes;
    attributes.url = "arvel://localhost/";
    attributes.custom_protocols["arvel"] = [](platform::HttpRequest,
                                              std::unique_ptr<platform::Responder> responder) {
      responder->respond(text_response(200, "text/html", R"(<!doctype html><script>
        const query = matchMedia('(prefers-color-scheme: dark)');
        const report = () => window.ipc.postMessage(query.matches ? 'dark' : 'light');
        query.addEventListener('change', report);
        report();
      </script>)"));
    };
    platform::WebviewHandlers handlers;
    // Captures shown by reference, so first and second must outlive their web views. Both live to
    // the end of the test.
    handlers.ipc = [&shown](platform::HttpRequest request) {
      shown.schemes.push_back(body_text(request.body));
    };
    shown.window = shell->window_system().create_window({}).value_or(nullptr);
    shown.webview = shell->web()
                        .create_webview(*shown.window, *context, attributes, handlers, false)
                        .value_or(nullptr);
    // An ASSERT inside this lambda ends only the lambda; the test itself goes on.
    ASSERT_TRUE(shown.webview);
    ASSERT_TRUE(pump_until([&] { return !shown.schemes.empty(); }));
  };
  auto to_text = [](platform::Theme theme) {
    // Any theme other than Dark is written as "light".
    return theme == platform::Theme::Dark ? std::string("dark") : std::string("light");
  };
  Shown first;
  Shown second;
  open(first);
  open(second);
  // The first page's report from before any set_theme stands for the screen's own choice.
  const std::string system = first.schemes.back();
  ASSERT_EQ(to_text(first.window->theme()), system);

  // Each page shows what its getter says, whichever window asked last.
  auto agree = [&](const std::string& expected) {
    // For both windows, agree waits up to 5 s for the page to show the expected scheme, then
    // checks that the window's getter says the same.
    for (Shown* shown : {&first, &second}) {
      EXPECT_TRUE(pump_until([&] { return shown->schemes.back() == expected; }, 5s))
          << "page shows " << shown->schemes.back() << ", expected " << expected;
      EXPECT_EQ(to_text(shown->window->theme()), expected);
    }
  };
  first.window->set_theme(platform::Theme::Dark);
  agree("dark");
  // second asking for Light after first asked for Dark turns both pages light. Whichever window
  // asked last sets the theme for all.
  second.window->set_theme(platform::Theme::Light);
  agree("light");
  first.window->set_theme(platform::Theme::Dark);
  agree("dark");
  first.window->set_theme(std::nullopt);  // the system's choice again
  agree(system);
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
