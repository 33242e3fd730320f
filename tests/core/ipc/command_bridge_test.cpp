// The road of a command through a whole application on the headless shell: the "ipc" scheme and
// the message channel, the invoke key, the access list, routing, argument decoding, answers and
// channels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/ipc/command.h"
#include "core/ipc/dispatch.h"
#include "core/ipc/ipc_response.h"
#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using ::testing::HasSubstr;
using ::testing::Not;

// An empty type that nothing passes to `.manage()`, so the "state" command that asks for it fails
// with the "state not managed" answer.
struct Unmanaged {};

// A plugin whose commands exercise every kind of parameter and answer.
class TestPlugin final : public Plugin {
 public:
  TestPlugin() {
    // Each entry gives the command name, where it runs (Inline or Task), the parameters that say
    // which payload keys are decoded and in what order they reach the body, and the body.
    // "async_echo" and "throws" run as tasks, so their answers come from a worker and need the
    // loop pumped.
    m_commands
        .add("echo", Execution::Inline, params(param::value<std::string>("message")),
             [](std::string message) { return message; })
        .add("async_echo", Execution::Task, params(param::value<std::string>("message")),
             [](std::string message) -> Result<std::string> { return message; })
        .add("maybe", Execution::Inline, params(param::value<std::optional<int>>("count")),
             [](std::optional<int> count) { return count.value_or(-1); })
        .add("reverse", Execution::Inline, params(param::request()),
             [](const InvokeMessage& request) -> std::expected<RawResponse, std::string> {
               // `as_raw` gives null when the request carried JSON rather than bytes, and the
               // command then answers with an error text instead of bytes.
               const auto* raw = request.payload.as_raw();
               if (!raw) return std::unexpected("expected bytes");
               // The body comes back in reverse byte order: 01 02 00 ff is answered as ff 00 02
               // 01.
               return RawResponse{{raw->rbegin(), raw->rend()}};
             })
        .add("state", Execution::Inline, params(param::state<Unmanaged>("thing")),
             [](const std::shared_ptr<Unmanaged>&) {})
        .add("throws", Execution::Task, params(),
             []() -> int { throw std::runtime_error("the body failed"); })
        .add("sized", Execution::Inline, params(param::value<std::size_t>("size")),
             [](std::size_t size) {
               // {"a":"x..."} of exactly `size` bytes.
               return json::Value{{"a", std::string(size - 8, 'x')}};
             })
        .add("stream", Execution::Inline,
             params(param::channel("onEvent"), param::value<std::vector<std::size_t>>("json"),
                    param::value<std::vector<std::size_t>>("raw")),
             [](const Channel& channel, const std::vector<std::size_t>& json_sizes,
                const std::vector<std::size_t>& raw_sizes) -> Result<std::uint32_t> {
               // A JSON string of exactly `size` bytes, then raw bodies of the given sizes.
               for (std::size_t size : json_sizes) {
                 // Two bytes are left for the quotes the string gets when serialised, so a size of
                 // 8192 sends 8190 'j' characters and an 8192-byte JSON body. Callers pass sizes
                 // of at least 2.
                 if (auto sent = channel.send_json(std::string(size - 2, 'j')); !sent) {
                   // A failed send ends the command and passes the channel's error text on as its
                   // answer.
                   return std::unexpected(sent.error());
                 }
               }
               for (std::size_t size : raw_sizes) {
                 std::vector<std::uint8_t> bytes(size);
                 // The narrowing cast makes each byte its index modulo 256, so byte 1023 of a
                 // 1024-byte body is 255.
                 for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i);
                 if (auto sent = channel.send_raw(std::move(bytes)); !sent) {
                   return std::unexpected(sent.error());
                 }
               }
               // Answering with the channel id lets callers check that "__CHANNEL__:+5" was read
               // as 5.
               return channel.id();
             });
  }
  // The name makes every command here reachable as "plugin:test|<command>".
  [[nodiscard]] std::string name() const override { return "test"; }
  // Whether the invoke was taken is whatever the command set reports. A granted name that the set
  // lacks ("unknown") is answered "Command unknown not found".
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }

 private:
  // Registered once in the constructor and only read afterwards.
  CommandSet m_commands;
};

// Grants a local execution context to windows whose label matches the glob "main". The labels
// "main2" and "Main" both fail to match, so the glob is exact and case-sensitive.
acl::ResolvedCommand main_window_grant() {
  return acl::ResolvedCommand{acl::ExecutionContext::local(), {*Glob::compile("main")}, {}, {}};
}

// The test context with grants for the window labelled "main": every test command, a command
// the plugin does not know, and a plugin that does not exist.
Context bridge_context() {
  // Starts from the shared test context and swaps in only the runtime authority.
  Context context = testing::test_context();
  acl::ResolvedAccessList access;
  for (const char* command : {"echo", "async_echo", "maybe", "reverse", "state", "throws", "sized",
                              "stream", "unknown"}) {
    // Access-list keys are the full command texts the page sends, such as "plugin:test|echo".
    access.allowed_commands[std::string("plugin:test|") + command] = {main_window_grant()};
  }
  // Granted even though no plugin "missing" is registered, so the request gets past the ACL and
  // fails at plugin lookup with "plugin missing not found".
  access.allowed_commands["plugin:missing|anything"] = {main_window_grant()};
  // With no manifests, the resolved list built here is the only source of grants.
  context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
  return context;
}

// Copies bytes to a string one for one, so non-UTF-8 bytes pass through unchanged.
std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

class CommandBridgeTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    Builder builder;
    // The plugin has to be on the builder before `build`, because its init scripts and commands
    // are set up when the app is built.
    builder.plugin(std::make_shared<TestPlugin>());
    build(bridge_context(), std::move(builder));
    // One pump lets the loop create the "main" window and its native web view before the assertion
    // checks for it.
    pump();
    ASSERT_TRUE(native_webview());
  }

  // The key the webview manager holds; every request has to carry it in "Arvel-Invoke-Key" to be
  // answered.
  const std::string& key() { return handle().manager().webviews().invoke_key(); }

  // A POST as the invoke script sends it.
  platform::HttpRequest post(const std::string& body, std::string content_type = "application/json") {
    platform::HttpRequest request;
    request.method = "POST";
    // The callback and error ids (1 and 2) are the ones the invoke script would put in the
    // headers; the origin is the app's own local origin, the one the grant admits.
    request.headers = {{"Content-Type", std::move(content_type)},
                       {"Arvel-Invoke-Key", key()},
                       {"Origin", "arvel://localhost"},
                       {"Arvel-Callback", "1"},
                       {"Arvel-Error", "2"}};
    request.body.assign(body.begin(), body.end());
    return request;
  }

  // Sends `command` over the "ipc" scheme from `webview` and waits for the answer, pumping the
  // loop meanwhile (task commands answer from a worker).
  runtime::headless::RequestResult invoke_with(
      const std::shared_ptr<runtime::headless::HeadlessWebview>& webview, const std::string& command,
      platform::HttpRequest request) {
    // The command goes into the path percent-encoded, so "plugin:test|echo" becomes
    // "plugin%3Atest%7Cecho".
    auto future =
        webview->request_async("ipc://localhost/" + url_encoded(command), std::move(request));
    // Waits at most 500 × 10 ms (about 5 s) and pumps between waits, because task commands post
    // their answers back through the loop.
    for (int i = 0; i < 500 && future.wait_for(std::chrono::milliseconds(10)) !=
                                   std::future_status::ready;
         ++i) {
      pump();
    }
    // If the wait ran out, `get` blocks until the shell resolves the future.
    return future.get();
  }
  runtime::headless::RequestResult invoke(const std::string& command,
                                          const std::string& body = "{}") {
    return invoke_with(native_webview(), command, post(body));
  }

  // The answer as the page reads it: "ok:" or "error:" and the body.
  static std::string answer(const runtime::headless::RequestResult& result) {
    // A failed request shows up as "no answer: …", so a case that got no answer fails with
    // readable text.
    if (!result) return "no answer: " + result.error();
    const auto verdict = result->header("Arvel-Response");
    // A missing "Arvel-Response" header reads as "none", so it does not look like "ok".
    return std::string(verdict ? *verdict : "none") + ":" + text_of(result->body);
  }
};

TEST_F(CommandBridgeTest, EveryPageGetsTheBridgeThenThePluginScripts) {
  const auto& scripts = native_webview()->initialization_scripts();
  // Four bridge scripts followed by the four the built-in plugins add; any extra script would
  // shift the order checked below.
  ASSERT_EQ(scripts.size(), 8u);
  // Bootstrap, invoke, metadata, bundle; then path, event, window (drag) and webview (print).
  const std::vector<std::string> marks = {"isArvel",
                                          "Arvel-Invoke-Key",
                                          "currentWebview",
                                          "transformCallback",
                                          "delimiter",
                                          "__ARVEL_EVENT_PLUGIN_INTERNALS__",
                                          "data-arvel-drag-region",
                                          "plugin:webview|print"};
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_THAT(scripts[i].source, HasSubstr(marks[i])) << i;
    EXPECT_TRUE(scripts[i].for_main_frame_only) << i;
  }
  // The key reaches the page only through the invoke script.
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    // The invoke key has to appear in script 1 and in no other, since any other script that held
    // it would expose it too.
    EXPECT_EQ(scripts[i].source.find(key()) != std::string::npos, i == 1) << i;
  }
}

TEST_F(CommandBridgeTest, RoutesGrantedCommandsAndRefusesTheRest) {
  struct Case {
    std::string command;
    std::string body;
    std::string expected;
  };
  // Each case is the command text, the JSON body and the answer the page reads, with the verdict
  // and the body joined by ':'.
  const std::vector<Case> cases = {
      {"plugin:test|echo", R"({"message":"hi"})", R"(ok:"hi")"},
      // Grants name exact command texts: a third piece makes another text.
      {"plugin:test|echo|ignored", R"({"message":"hi"})",
       R"(error:"Command plugin:test|echo|ignored not allowed by ACL")"},
      {"plugin:test|async_echo", R"({"message":"from a task"})", R"(ok:"from a task")"},
      {"plugin:test|set_title", "{}", R"(error:"Command plugin:test|set_title not allowed by ACL")"},
      {"plugin:", "{}", R"(error:"Command plugin: not allowed by ACL")"},
      {"plugin:test", "{}", R"(error:"Command plugin:test not allowed by ACL")"},
      {"plugin:nowhere|x", "{}", R"(error:"Command plugin:nowhere|x not allowed by ACL")"},
      {"plugin:missing|anything", "{}", R"(error:"plugin missing not found")"},
      {"plugin:test|unknown", "{}", R"(error:"Command unknown not found")"},
      {"hello", "{}", R"(error:"Command hello not found")"},
      {"plugin:__ARVEL_CHANNEL__|fetch", "{}", R"(error:"missing channel id header")"},
      {"plugin:__ARVEL_CHANNEL__|fetch2", "{}",
       R"(error:"Command plugin:__ARVEL_CHANNEL__|fetch2 not allowed by ACL")"},
      {"plugin:test|throws", "{}", R"(error:"the body failed")"},
      {"plugin:test|state", "{}",
       R"(error:"state not managed for field `thing` on command `state`. You must call `.manage()` before using this command")"},
  };
  for (const auto& c : cases) {
    // The command is streamed with a failure so a failing case names itself.
    EXPECT_EQ(answer(invoke(c.command, c.body)), c.expected) << c.command;
  }
}

TEST_F(CommandBridgeTest, DecodesArgumentsWithTheTextsPagesSee) {
  struct Case {
    std::string command;
    std::string body;
    std::string expected;
  };
  // These error texts are the ones the page sees, so a change to their wording is visible to page
  // code.
  const std::vector<Case> cases = {
      {"plugin:test|echo", "{}",
       R"(error:"invalid args `message` for command `echo`: command echo missing required key message")"},
      {"plugin:test|echo", R"({"Message":"case matters"})",
       R"(error:"invalid args `message` for command `echo`: command echo missing required key message")"},
      {"plugin:test|echo", R"({"message":5})",
       R"(error:"invalid args `message` for command `echo`: invalid type: integer `5`, expected a string")"},
      {"plugin:test|maybe", "{}", "ok:-1"},
      {"plugin:test|maybe", R"({"count":null})", "ok:-1"},
      {"plugin:test|maybe", R"({"count":3})", "ok:3"},
      {"plugin:test|maybe", R"({"count":"3"})",
       R"(error:"invalid args `count` for command `maybe`: invalid type: string \"3\", expected i32")"},
      // An empty body is an empty object.
      {"plugin:test|maybe", "", "ok:-1"},
  };
  for (const auto& c : cases) {
    // Both the command and the body are streamed, because several cases share a command.
    EXPECT_EQ(answer(invoke(c.command, c.body)), c.expected) << c.command << " " << c.body;
  }
  // Bytes where a value is wanted, required or optional.
  for (const char* command : {"plugin:test|echo", "plugin:test|maybe"}) {
    // echo needs the required "message" and maybe has the optional "count"; a bytes payload is
    // refused for both.
    const std::string key = std::string(command).ends_with("echo") ? "message" : "count";
    // Dropping the 12 characters of "plugin:test|" leaves the bare command name used in the error
    // text.
    const std::string name = std::string(command).substr(12);
    EXPECT_EQ(answer(invoke_with(native_webview(), command, post("abc", "application/octet-stream"))),
              "error:\"invalid args `" + key + "` for command `" + name + "`: command " + name +
                  " expected a value for key " + key + " but the IPC call used a bytes payload\"");
  }
}

TEST_F(CommandBridgeTest, RawBytesTravelBothWays) {
  // The explicit length of 4 keeps the embedded 0x00 byte, which a C-string constructor would cut
  // off.
  auto result = invoke_with(native_webview(), "plugin:test|reverse",
                            post(std::string("\x01\x02\x00\xff", 4), "application/octet-stream"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(result->header("Arvel-Response"), "ok");
  EXPECT_EQ(result->body, (std::vector<std::uint8_t>{0xff, 0x00, 0x02, 0x01}));
  // A request without a content type is raw bytes too.
  auto request = post("xy");
  // With "Content-Type" removed the body is treated as raw bytes, and "xy" comes back as "yx".
  std::erase_if(request.headers, [](const auto& h) { return h.first == "Content-Type"; });
  EXPECT_EQ(answer(invoke_with(native_webview(), "plugin:test|reverse", request)), "ok:yx");
}

TEST_F(CommandBridgeTest, TheSchemeAnswersPreflightsAndRefusesOtherMethods) {
  platform::HttpRequest options;
  options.method = "OPTIONS";
  // A preflight needs no invoke key: it gets 200, an empty body and open CORS headers.
  auto preflight = native_webview()->request("ipc://localhost/plugin%3Atest%7Cecho", options);
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 200);
  EXPECT_TRUE(preflight->body.empty());
  EXPECT_EQ(preflight->header("Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(preflight->header("Access-Control-Allow-Origin"), "*");
  // "Arvel-Response" is exposed so cross-origin page code can read the verdict header.
  EXPECT_EQ(preflight->header("Access-Control-Expose-Headers"), "Arvel-Response");

  auto get = post("{}");
  get.method = "GET";
  // A GET carrying a valid key and body is still refused with 405 before any routing.
  auto refused = native_webview()->request("ipc://localhost/plugin%3Atest%7Cecho", get);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 405);
  EXPECT_EQ(text_of(refused->body), "only POST and OPTIONS are allowed");
  EXPECT_EQ(refused->header("Access-Control-Allow-Origin"), "*");

  auto unparsable = post("{}", "text/html");
  // An unsupported content type is a 500 from the scheme, not an "error" verdict, but it still
  // carries the exposed-headers header.
  auto failed = native_webview()->request("ipc://localhost/plugin%3Atest%7Cecho", unparsable);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(text_of(failed->body), "content type text/html is not implemented");
  EXPECT_EQ(failed->header("Access-Control-Expose-Headers"), "Arvel-Response");
}

TEST_F(CommandBridgeTest, OnlyTheGrantedWindowAndLocalOriginsPass) {
  // A page of another origin in the granted window.
  for (const char* origin : {"https://example.com", "http://localhost:3000"}) {
    auto request = post(R"({"message":"hi"})");
    // The original Origin is removed first, so the request has just one Origin header.
    std::erase_if(request.headers, [](const auto& h) { return h.first == "Origin"; });
    request.headers.emplace_back("Origin", origin);
    EXPECT_EQ(answer(invoke_with(native_webview(), "plugin:test|echo", request)),
              R"(error:"Command plugin:test|echo not allowed by ACL")")
        << origin;
  }
  // The same page in a window whose label the grant does not name.
  for (const char* label : {"main2", "Main"}) {
    // Both labels differ from "main" only by a suffix or by case, and the grant matches neither.
    auto window = WindowBuilder(handle(), label)
                      .with_webview(WebviewBuilder(label, config::default_webview_url()))
                      .build();
    ASSERT_TRUE(window) << window.error().message();
  }
  pump();
  // "main" plus the two new windows.
  ASSERT_EQ(loop().windows().size(), 3u);
  for (std::size_t i : {1u, 2u}) {
    // Web views 1 and 2 belong to the new windows; they run the same page and carry the same key,
    // yet are refused.
    EXPECT_EQ(answer(invoke_with(native_webview(i), "plugin:test|echo", post(R"({"message":"hi"})"))),
              R"(error:"Command plugin:test|echo not allowed by ACL")");
  }
}

TEST_F(CommandBridgeTest, AWrongInvokeKeyGetsNoAnswer) {
  auto request = post(R"({"message":"hi"})");
  // The header is replaced rather than appended, so only the wrong key is sent.
  std::erase_if(request.headers, [](const auto& h) { return h.first == "Arvel-Invoke-Key"; });
  request.headers.emplace_back("Arvel-Invoke-Key", "not the key");
  ::testing::internal::CaptureStderr();
  auto result = invoke_with(native_webview(), "plugin:test|echo", request);
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  // The responder was dropped: the shell's empty 500, without the bridge's headers.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 500);
  EXPECT_FALSE(result->header("Arvel-Response"));
  EXPECT_FALSE(result->header("Access-Control-Allow-Origin"));
  // The log names the key that was sent, never the real one, and is exactly one line.
  EXPECT_THAT(stderr_text, HasSubstr("not the key"));
  EXPECT_THAT(stderr_text, Not(HasSubstr(key())));
  EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1);
}

// ---- The message channel ----

class MessageChannelTest : public CommandBridgeTest {
 protected:
  std::string message(const std::string& cmd, const json::Value& payload,
                      const std::string& invoke_key) {
    // Callback 11 and error 12 pick which page callback each answer calls; the key travels inside
    // the JSON itself, not in a header.
    return json::Value{{"cmd", cmd},
                       {"callback", 11},
                       {"error", 12},
                       {"payload", payload},
                       {"options", nullptr},
                       {"__ARVEL_INVOKE_KEY__", invoke_key}}
        .dump();
  }
  // Posts `text` and returns the scripts the page was given once the loop settles.
  std::vector<std::string> post_message(const std::string& text) {
    // Drains what earlier steps left, so only scripts caused by this message are returned.
    native_webview()->take_evaluated_scripts();
    EXPECT_TRUE(native_webview()->post_message(text));
    // Twenty pumps with 5 ms sleeps (about 100 ms) give task commands time to post their answers.
    for (int i = 0; i < 20; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return native_webview()->take_evaluated_scripts();
  }
};

TEST_F(MessageChannelTest, AnswersByCallingThePagesCallbacks) {
  // A success calls the callback id (11) with the JSON result.
  EXPECT_THAT(post_message(message("plugin:test|echo", {{"message", "hi"}}, key())),
              ::testing::ElementsAre(R"(window.__ARVEL_INTERNALS__.runCallback(11, "hi"))"));
  EXPECT_THAT(post_message(message("plugin:test|async_echo", {{"message", "later"}}, key())),
              ::testing::ElementsAre(R"(window.__ARVEL_INTERNALS__.runCallback(11, "later"))"));
  // Refusals call the error id (12) with the refusal text.
  EXPECT_THAT(
      post_message(message("plugin:test|set_title", json::Value::object(), key())),
      ::testing::ElementsAre(
          R"(window.__ARVEL_INTERNALS__.runCallback(12, "Command plugin:test|set_title not allowed by ACL"))"));
  // A wrong key: nothing at all.
  EXPECT_TRUE(post_message(message("plugin:test|echo", {{"message", "hi"}}, "wrong")).empty());
  // Not JSON: one console error, no answer.
  const auto scripts = post_message("not json");
  // A message that is not JSON yields one console error and calls no callback.
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_THAT(scripts[0], ::testing::StartsWith("console.error(\""));
}

TEST_F(MessageChannelTest, LargeObjectsGoThroughJsonParse) {
  const std::string prefix = "window.__ARVEL_INTERNALS__.runCallback(11, ";
  auto at_10240 = post_message(message("plugin:test|sized", {{"size", 10240}}, key()));
  ASSERT_EQ(at_10240.size(), 1u);
  // 6 is the length of `{"a":"`: a 10240-byte object is written inline as a JavaScript literal.
  EXPECT_EQ(at_10240[0].substr(0, prefix.size() + 6), prefix + "{\"a\":\"");
  auto at_10241 = post_message(message("plugin:test|sized", {{"size", 10241}}, key()));
  ASSERT_EQ(at_10241.size(), 1u);
  // 12 is the length of "JSON.parse('": at 10241 bytes the same object is passed as a string to
  // JSON.parse.
  EXPECT_EQ(at_10241[0].substr(0, prefix.size() + 12), prefix + "JSON.parse('");
}

// ---- The script queue ----

// Scripts queued from a worker reach the page once each and in order, whether they join their
// neighbours or go alone, and a push after the queue was drained posts again.
TEST_F(CommandBridgeTest, QueuedScriptsReachThePageOnceEachInOrder) {
  const auto webview = handle().get_webview("main");
  ASSERT_TRUE(webview);
  // Clears earlier scripts, so the comparison sees only what the worker queued.
  native_webview()->take_evaluated_scripts();
  std::vector<std::string> expected;
  for (int i = 0; i < 60; ++i) expected.push_back("s" + std::to_string(i));
  std::thread worker([&] {
    for (int i = 0; i < 60; ++i) {
      // Every seventh script (i = 3, 10, 17, …) is pushed Alone and the rest Join, so joined
      // batches are broken up at different points.
      const ScriptJoin join = i % 7 == 3 ? ScriptJoin::Alone : ScriptJoin::Join;
      EXPECT_TRUE(webview->scripts().push(expected[static_cast<std::size_t>(i)], join));
    }
  });
  // All 60 pushes are done before the single pump, so one drain has to deliver them all, in order
  // and without repeats.
  worker.join();
  pump();
  EXPECT_EQ(native_webview()->take_evaluated_scripts(), expected);
  for (const char* script : {"after", "the drain"}) {
    // Each push after the drain has to schedule a drain of its own, or "after" and "the drain"
    // would never arrive.
    EXPECT_TRUE(webview->scripts().push(script));
    pump();
  }
  EXPECT_THAT(native_webview()->take_evaluated_scripts(),
              ::testing::ElementsAre("after", "the drain"));

  // A script a plugin evaluates takes its place behind what was queued before it.
  EXPECT_TRUE(webview->scripts().push("answer"));
  // `eval` is queued behind "answer" rather than run at once, so the page sees the three in the
  // order they were issued.
  EXPECT_TRUE(webview->eval("plugin script"));
  EXPECT_TRUE(webview->scripts().push("event"));
  pump();
  EXPECT_THAT(native_webview()->take_evaluated_scripts(),
              ::testing::ElementsAre("answer", "plugin script", "event"));
}

// ---- Channels ----

class ChannelTest : public CommandBridgeTest {
 protected:
  // Streams the given bodies on channel "__CHANNEL__:+5" and returns the scripts the page got.
  std::vector<std::string> stream(const std::vector<std::size_t>& json_sizes,
                                  const std::vector<std::size_t>& raw_sizes) {
    native_webview()->take_evaluated_scripts();
    // "__CHANNEL__:+5" carries a plus sign and still decodes to channel 5.
    const json::Value body = {{"onEvent", "__CHANNEL__:+5"}, {"json", json_sizes}, {"raw", raw_sizes}};
    // Each stream has to end with the command answering "ok:5", or the returned scripts are not
    // trusted.
    EXPECT_EQ(answer(invoke("plugin:test|stream", body.dump())), "ok:5");
    return native_webview()->take_evaluated_scripts();
  }

  runtime::headless::RequestResult fetch(
      const std::string& data_id,
      const std::shared_ptr<runtime::headless::HeadlessWebview>& from = nullptr) {
    // The fetch body is just "null"; what counts is the "Arvel-Channel-Id" header.
    auto request = post("null");
    request.headers.emplace_back("Arvel-Channel-Id", data_id);
    return invoke_with(from ? from : native_webview(), "plugin:__ARVEL_CHANNEL__|fetch", request);
  }

  // The data ids the fetch scripts among `scripts` name, in order.
  static std::vector<std::string> data_ids(const std::vector<std::string>& scripts) {
    // Picks out the numeric data id that a parked body's fetch script puts in its header.
    const std::regex data_id("'Arvel-Channel-Id': '(\\d+)'");
    std::vector<std::string> ids;
    for (const std::string& script : scripts) {
      if (std::smatch match; std::regex_search(script, match, data_id)) ids.push_back(match[1]);
    }
    return ids;
  }

  // How a message sent inline starts: the channel id is the callback, and the body is in
  // "message".
  static constexpr std::string_view k_inline = "window.__ARVEL_INTERNALS__.runCallback(5, { message: ";
  // A parked message's script fetches it back through this command.
  static constexpr std::string_view k_parked = "plugin:__ARVEL_CHANNEL__|fetch";
};

TEST_F(ChannelTest, SmallBodiesGoInlineAndLargeOnesAreParkedForOneFetch) {
  // The sizes sit on each side of the limits: a JSON body of 8191 bytes goes inline and one of
  // 8192 is parked; a raw body of 1023 bytes goes inline and one of 1024 is parked.
  const auto scripts = stream({8191, 8192}, {1023, 1024});
  ASSERT_EQ(scripts.size(), 5u);
  EXPECT_THAT(scripts[0], ::testing::StartsWith(std::string(k_inline) + "\"jjj"));
  EXPECT_THAT(scripts[0], ::testing::EndsWith(", index: 0 })"));
  EXPECT_THAT(scripts[1], HasSubstr(k_parked));
  EXPECT_THAT(scripts[1], HasSubstr("index: 1 }"));
  EXPECT_THAT(scripts[2], ::testing::StartsWith(std::string(k_inline) + "new Uint8Array([0,1,2,"));
  EXPECT_THAT(scripts[3], HasSubstr(k_parked));
  // The end message comes last, and its index is the number of messages sent before it (4).
  EXPECT_EQ(scripts[4], "window.__ARVEL_INTERNALS__.runCallback(5, { end: true, index: 4 })");

  // The parked bodies, by the data ids their scripts name.
  const std::regex data_id("'Arvel-Channel-Id': '(\\d+)'");
  std::smatch json_match;
  std::smatch raw_match;
  ASSERT_TRUE(std::regex_search(scripts[1], json_match, data_id));
  ASSERT_TRUE(std::regex_search(scripts[3], raw_match, data_id));
  auto json_body = fetch(json_match[1]);
  ASSERT_TRUE(json_body);
  EXPECT_EQ(json_body->header("Content-Type"), "application/json");
  // The fetched JSON body is exactly the 8192 bytes that were parked.
  EXPECT_EQ(json_body->body.size(), 8192u);
  auto raw_body = fetch(raw_match[1]);
  ASSERT_TRUE(raw_body);
  EXPECT_EQ(raw_body->header("Content-Type"), "application/octet-stream");
  ASSERT_EQ(raw_body->body.size(), 1024u);
  EXPECT_EQ(raw_body->body[1023], 1023 % 256);
  // Each body can be fetched once.
  EXPECT_EQ(answer(fetch(json_match[1])), R"(error:"data not found")");
  // Headers that name no data.
  for (const char* bad : {"", "abc", "-1", "4294967296"}) {
    EXPECT_EQ(answer(fetch(bad)), R"(error:"missing channel id header")") << bad;
  }
}

// Parked data is fetched only by the web view it was sent to. Another web view, whether its page
// knows the id or counts its way there, gets the answer an unknown id gets, and the data stays
// for its owner.
TEST_F(ChannelTest, ParkedDataIsFetchedOnlyByItsWebview) {
  auto other = WindowBuilder(handle(), "other")
                   .with_webview(WebviewBuilder("other", config::default_webview_url()))
                   .build();
  ASSERT_TRUE(other) << other.error().message();
  pump();
  ASSERT_TRUE(native_webview(1));

  // Three 9000-byte JSON bodies, each over the 8192-byte limit, so each is parked.
  const auto ids = data_ids(stream({9000, 9000, 9000}, {}));
  ASSERT_EQ(ids.size(), 3u);
  // Ids do not count up: the next one cannot be read off the last.
  std::vector<std::int64_t> numbers;
  for (const std::string& id : ids) numbers.push_back(std::stoll(id));
  // Fails only if all three ids are consecutive.
  EXPECT_FALSE(numbers[1] == numbers[0] + 1 && numbers[2] == numbers[1] + 1) << ids[0];

  for (const std::string& id : ids) {
    // A request from the other web view, using the real ids, gets the same "data not found" as an
    // unknown id.
    EXPECT_EQ(answer(fetch(id, native_webview(1))), R"(error:"data not found")") << id;
  }
  for (const std::string& id : ids) {
    // The owner can still fetch all three afterwards, so the refused attempts consumed nothing.
    const auto body = fetch(id);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->header("Arvel-Response"), "ok");
    EXPECT_EQ(body->body.size(), 9000u);
  }
}

TEST_F(ChannelTest, TheEndMessageCountsTheMessagesSent) {
  // With nothing sent, the end message carries index 0.
  EXPECT_THAT(stream({}, {}),
              ::testing::ElementsAre("window.__ARVEL_INTERNALS__.runCallback(5, { end: true, index: 0 })"));
  const auto three = stream({10, 10}, {3});
  ASSERT_EQ(three.size(), 4u);
  EXPECT_EQ(three[3], "window.__ARVEL_INTERNALS__.runCallback(5, { end: true, index: 3 })");
}

TEST_F(ChannelTest, ChannelIdsMustBeInTheChannelForm) {
  const std::string refusal_tail = "`, expected a string in the `__CHANNEL__:ID` format\"";
  // An empty id, a negative id, a wrong prefix and an id past the 32-bit range are each refused
  // with the channel-format message.
  for (const char* id : {"__CHANNEL__:", "__CHANNEL__:-1", "channel:5", "__CHANNEL__:4294967296"}) {
    const json::Value body = {{"onEvent", id}, {"json", json::Value::array()}, {"raw", json::Value::array()}};
    EXPECT_EQ(answer(invoke("plugin:test|stream", body.dump())),
              std::string("error:\"invalid channel value `") + id + refusal_tail);
  }
  // A number where the channel string belongs fails at argument decoding instead, with the
  // ordinary invalid-type text.
  const json::Value number = {{"onEvent", 5}, {"json", json::Value::array()}, {"raw", json::Value::array()}};
  EXPECT_EQ(answer(invoke("plugin:test|stream", number.dump())),
            R"(error:"invalid args `onEvent` for command `stream`: invalid type: integer `5`, expected a string")");
}

// ---- The resolver ----

TEST_F(CommandBridgeTest, AResolverAnswersOnceFromAnyThreadAndRejectsWhenDropped) {
  auto webview = handle().get_webview("main");
  ASSERT_TRUE(webview);
  std::mutex seen_mutex;
  std::vector<InvokeResponse> seen;
  // Every resolver made here records into `seen` under the mutex, since its answer can arrive on
  // any thread.
  auto make = [&] {
    return InvokeResolver(
        *webview,
        [&](const Webview&, const std::string&, InvokeResponse response, CallbackFn, CallbackFn) {
          std::lock_guard lock(seen_mutex);
          seen.push_back(std::move(response));
        },
        "plugin:test|echo", CallbackFn{1}, CallbackFn{2});
  };
  {
    const InvokeResolver resolver = make();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      // Each thread captures its own copy of the resolver, and all copies share one answer.
      threads.emplace_back([resolver, i] { resolver.resolve(json::Value(i)); });
    }
    // Races the eight resolves; whichever call comes first is the only one recorded.
    resolver.reject("late");
    for (auto& thread : threads) thread.join();
  }
  // After the scope ends and every copy is gone, exactly one answer has been recorded.
  ASSERT_EQ(seen.size(), 1u);
  seen.clear();
  // The last copy gone without an answer: the page is not left waiting.
  { const InvokeResolver forgotten = make(); }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], InvokeResponse::error("command plugin:test|echo ended without an answer"));
}

// ---- Load ----

// Eight threads hand 500 requests each to dispatch at once, as an engine that delivers requests
// on threads of its own would: inline and task commands, refusals and unknown commands. Every
// request is answered exactly once, with its own answer.
TEST_F(CommandBridgeTest, RequestsFromManyThreadsAtOnceAreEachAnsweredOnce) {
  auto webview = handle().get_webview("main");
  ASSERT_TRUE(webview);
  constexpr std::uint32_t k_threads = 8;
  constexpr std::uint32_t k_per_thread = 500;
  constexpr std::uint32_t k_total = k_threads * k_per_thread;
  struct Seen {
    std::mutex mutex;
    // One counter per request: at the end each has to be exactly 1, so a missing answer (0) and a
    // double answer (2) both show up.
    std::vector<int> answers = std::vector<int>(k_total, 0);
    std::vector<std::string> wrong;
    std::atomic<std::uint32_t> count{0};
  } seen;
  // Request i asks for text "m<i>"; every fourth is refused or unknown.
  auto expected = [](std::uint32_t i) -> std::string {
    // Case 2 ("missing") is not granted and so is refused; case 3 ("unknown") is granted but
    // unknown to the plugin.
    switch (i % 4) {
      case 2:
        return "error:\"Command plugin:test|missing not allowed by ACL\"";
      case 3:
        return "error:\"Command unknown not found\"";
      default:
        return "ok:\"m" + std::to_string(i) + "\"";
    }
  };
  auto command = [](std::uint32_t i) -> std::string {
    switch (i % 4) {
      case 0:
        return "plugin:test|echo";
      case 1:
        return "plugin:test|async_echo";
      case 2:
        return "plugin:test|missing";
      default:
        return "plugin:test|unknown";
    }
  };
  // Read on the main thread before the workers start; the workers share this reference.
  const std::string& invoke_key = key();
  const Url origin = *Url::parse("arvel://localhost");
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < k_threads; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint32_t n = 0; n < k_per_thread; ++n) {
        const std::uint32_t i = t * k_per_thread + n;
        // The error id is offset by k_total (4000), so no error id equals any callback id, and the
        // callback id names the request it belongs to.
        InvokeRequest request{command(i),
                              CallbackFn{i},
                              CallbackFn{k_total + i},
                              origin,
                              InvokeBody(json::Value{{"message", "m" + std::to_string(i)}}),
                              HeaderMap{},
                              invoke_key};
        // Calls dispatch directly with no scheme in between, so the load comes from these threads
        // themselves.
        on_message(*webview, std::move(request),
                   [&seen, expected, i](const Webview&, const std::string&, InvokeResponse response,
                                        CallbackFn callback, CallbackFn) {
                     // The answer is converted the way the scheme converts it, so its text can be
                     // compared with the page-facing strings.
                     const auto http = ipc_invoke_response(std::move(response));
                     const auto verdict = http.header("Arvel-Response");
                     const std::string text =
                         std::string(verdict ? *verdict : "none") + ":" + text_of(http.body);
                     std::lock_guard lock(seen.mutex);
                     seen.answers[i] += 1;
                     // A wrong callback id or text means an answer reached another request's
                     // responder.
                     if (callback.id != i || text != expected(i)) {
                       seen.wrong.push_back(std::to_string(i) + " " + text);
                     }
                     seen.count += 1;
                   });
      }
    });
  }
  // The main thread keeps the loop going meanwhile: task answers and posts need it.
  for (int i = 0; i < 2000 && seen.count.load() < k_total; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto& thread : threads) thread.join();
  // One last pump delivers anything posted while the threads were being joined.
  pump();
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.count.load(), k_total);
  EXPECT_EQ(std::count(seen.answers.begin(), seen.answers.end(), 1), k_total);
  EXPECT_THAT(seen.wrong, ::testing::IsEmpty());
}

}  // namespace
}  // namespace arvel
