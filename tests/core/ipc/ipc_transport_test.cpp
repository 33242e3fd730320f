/*
 * Checks the IPC transport as plain functions. parse_ipc_request turns a custom-scheme HTTP
 * request into an InvokeRequest, and parse_channel_message with to_invoke_request does the same
 * for a JSON message sent over the message channel. The response helpers turn an InvokeResponse
 * back into an HTTP answer or into a JavaScript callback script. Most request tests start from
 * good_request and change a single header or the body, so a failure points at that one change.
 * Error texts are compared verbatim, which pins both the wording and which check fails first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/ipc/ipc_response.h"
#include "core/ipc/message_channel_parser.h"
#include "core/ipc/request_parser.h"

namespace arvel {
namespace {

namespace platform = runtime::platform;
using ::testing::ElementsAre;
using ::testing::Pair;

// Copies each character into one byte, so the body holds exactly the text's bytes and no
// terminator.
std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}
// Inverse of bytes, used to compare response bodies as text.
std::string text_of(const std::vector<std::uint8_t>& body) {
  return {body.begin(), body.end()};
}

// A request as the invoke script sends it; each test case changes one thing.
platform::HttpRequest good_request() {
  platform::HttpRequest request;
  request.method = "POST";
  // The command is percent-encoded in the path: %3A and %7C decode to ':' and '|', which gives
  // plugin:window|start_dragging.
  request.uri = "ipc://localhost/plugin%3Awindow%7Cstart_dragging";
  // Callback 1 and error 2 come back as CallbackFn ids. The JSON content type makes the body parse
  // as JSON.
  request.headers = {
      {"Content-Type", "application/json"},
      {"Arvel-Invoke-Key", "key"},
      {"Origin", "arvel://localhost"},
      {"Arvel-Callback", "1"},
      {"Arvel-Error", "2"},
  };
  request.body = bytes(R"({"a":1})");
  return request;
}

// Erases every header with exactly this name before appending, so one copy remains and the edited
// header moves to the end. The name match here is case-sensitive.
void set_header(platform::HttpRequest& request, std::string name, std::string value) {
  std::erase_if(request.headers, [&](const auto& h) { return h.first == name; });
  request.headers.emplace_back(std::move(name), std::move(value));
}

// Removes all headers with exactly this name and does nothing when none is present.
void remove_header(platform::HttpRequest& request, std::string_view name) {
  std::erase_if(request.headers, [&](const auto& h) { return h.first == name; });
}

// ---- "ipc" scheme request parser ----

TEST(IpcRequestParser, ReadsAWellFormedRequest) {
  auto request = good_request();
  // A query string is appended to show that it does not become part of the command.
  request.uri += "?ignored=1";
  // A leading plus sign is accepted, so +42 reads as callback 42.
  set_header(request, "Arvel-Callback", "+42");
  set_header(request, "X-Extra", "kept");
  auto parsed = parse_ipc_request(request);
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(parsed->command, "plugin:window|start_dragging");
  EXPECT_EQ(parsed->callback, CallbackFn{42});
  EXPECT_EQ(parsed->error, CallbackFn{2});
  EXPECT_EQ(parsed->url.as_str(), "arvel://localhost");
  EXPECT_EQ(parsed->invoke_key, "key");
  ASSERT_TRUE(parsed->body.is_json());
  EXPECT_EQ(*parsed->body.as_json(), json::Value::parse(R"({"a":1})"));
  // All headers pass through unchanged and in order, including ones the parser does not read.
  EXPECT_EQ(parsed->headers, request.headers);
  // find_header matches names without regard to case, so x-extra finds X-Extra.
  EXPECT_EQ(find_header(parsed->headers, "x-extra"), "kept");
}

TEST(IpcRequestParser, CommandIsThePercentDecodedPathWithInvalidUtf8Replaced) {
  struct Case {
    std::string uri;
    std::string command;
  };
  // %FF is not valid UTF-8 and becomes the three-byte replacement character. A fragment is
  // dropped. In 100%25%zz%4, %25 decodes to '%' while the malformed %zz and the trailing %4 are
  // kept literally, giving 100%%zz%4. An empty or missing path yields an empty command.
  const std::vector<Case> cases = {
      {"ipc://localhost/plugin%3Aevent%7Clisten", "plugin:event|listen"},
      {"ipc://localhost/a%2Fb#frag", "a/b"},
      {"ipc://localhost/bad%FFbyte",
       "bad\xEF\xBF\xBD"
       "byte"},
      {"ipc://localhost/100%25%zz%4", "100%%zz%4"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
  };
  for (const auto& c : cases) {
    auto request = good_request();
    request.uri = c.uri;
    auto parsed = parse_ipc_request(request);
    ASSERT_TRUE(parsed) << c.uri;
    EXPECT_EQ(parsed->command, c.command) << c.uri;
  }
}

TEST(IpcRequestParser, BodyFollowsTheContentType) {
  auto raw = good_request();
  // With no Content-Type the body stays raw bytes, even bytes that are not valid UTF-8.
  remove_header(raw, "Content-Type");
  raw.body = {0, 1, 255};
  auto parsed = parse_ipc_request(raw);
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->body.is_raw());
  EXPECT_EQ(*parsed->body.as_raw(), raw.body);

  // A content type that is not text counts as absent.
  auto binary_type = raw;
  set_header(binary_type, "Content-Type", "application/json\x01");
  parsed = parse_ipc_request(binary_type);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->body.is_raw());

  // An empty body under a JSON content type does not fail; it reads as an empty object.
  auto empty_json = good_request();
  empty_json.body.clear();
  parsed = parse_ipc_request(empty_json);
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(parsed->body.is_json());
  EXPECT_EQ(*parsed->body.as_json(), json::Value::object());

  auto with_charset = good_request();
  // Parameters after the media type do not stop the body from being read as JSON.
  set_header(with_charset, "Content-Type", "application/json; charset=utf-8");
  parsed = parse_ipc_request(with_charset);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->body.is_json());
}

// JSON values are copied and written by recursion: a page's deeply nested body or message must
// be refused, not exhaust the stack. 128 levels read; the 129th bracket fails, brackets inside
// strings do not count.
TEST(JsonFromPages, NestingIsLimited) {
  // nested(n) gives n opening and then n closing brackets, that is, n levels of arrays.
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  auto request = good_request();
  request.body = bytes(nested(128));
  EXPECT_TRUE(parse_ipc_request(request));
  // The string holds over two hundred brackets, but the value is one array deep, so it parses.
  request.body = bytes(R"(["[[[[)" + std::string(200, '[') + R"(", 1])");
  EXPECT_TRUE(parse_ipc_request(request));
  request.body = bytes(nested(100'000));
  auto deep = parse_ipc_request(request);
  ASSERT_FALSE(deep);
  // Parsing stops at the first bracket past the 128 allowed levels, which is column 129. It does
  // not read all 100,000.
  EXPECT_EQ(deep.error().message(), "recursion limit exceeded at line 1 column 129");

  const auto message = [](const std::string& payload) {
    return R"({"cmd":"c","callback":1,"error":2,"__ARVEL_INVOKE_KEY__":"k","payload":)" + payload +
           "}";
  };
  // The enclosing object counts as one level, so 127 arrays inside it reach exactly 128 and still
  // parse.
  EXPECT_TRUE(parse_channel_message(message(nested(127))));
  auto deep_message = parse_channel_message(message(nested(100'000)));
  ASSERT_FALSE(deep_message);
  // The prefix up to "payload": is 71 characters. The 128th bracket opens level 129 at column 71 +
  // 128 = 199.
  EXPECT_EQ(deep_message.error().message(), "recursion limit exceeded at line 1 column 199");
}

// Where one case breaks two things, the expected text shows which check runs first. A malformed
// content type beats a missing key, the key is checked before Origin, and Arvel-Callback is
// checked before Arvel-Error.
TEST(IpcRequestParser, MalformedRequestsFailWithTheFirstFailingStep) {
  using Edit = std::function<void(platform::HttpRequest&)>;
  struct Case {
    std::string name;
    Edit edit;
    std::string error;
  };
  // Builds an edit that removes each named header.
  const auto without = [](std::vector<std::string> names) {
    return [names](platform::HttpRequest& r) {
      for (const auto& n : names) remove_header(r, n);
    };
  };
  // Builds an edit that sets one header and replaces any earlier value.
  const auto with = [](std::string name, std::string value) {
    return [name, value](platform::HttpRequest& r) { set_header(r, name, value); };
  };
  // Callback ids must be decimal digits with at most one leading plus. Negatives, 2^32, empty
  // text, a lone or doubled plus, a leading blank and hex are all refused. Header values with
  // control bytes or non-ASCII bytes count as not text. The not-implemented message echoes the
  // content type as written, keeping its case and parameters.
  const std::vector<Case> cases = {
      {"bad mime before missing key",
       [](auto& r) {
         set_header(r, "Content-Type", "json");
         remove_header(r, "Arvel-Invoke-Key");
       },
       "unknown content type"},
      {"mime without subtype", with("Content-Type", "application/"), "unknown content type"},
      {"mime with bad parameter", with("Content-Type", "text/plain; charset"),
       "unknown content type"},
      {"missing key and origin", without({"Arvel-Invoke-Key", "Origin"}),
       "missing Arvel-Invoke-Key header"},
      {"key not text", with("Arvel-Invoke-Key", "k\xC3\xA9y"),
       "Arvel invoke key header value must be a string"},
      {"missing origin", without({"Origin"}), "missing Origin header"},
      {"origin not text", with("Origin", "arvel://\x7F"), "Origin header value must be a string"},
      {"relative origin", with("Origin", "/relative"), "Origin header is not a valid URL"},
      {"missing both callbacks", without({"Arvel-Callback", "Arvel-Error"}),
       "missing Arvel-Callback header"},
      {"callback not text", with("Arvel-Callback", "1\n"),
       "Arvel callback header value must be a string"},
      {"negative callback", with("Arvel-Callback", "-1"),
       "Arvel callback header value must be a numeric string"},
      {"callback 2^32", with("Arvel-Callback", "4294967296"),
       "Arvel callback header value must be a numeric string"},
      {"empty callback", with("Arvel-Callback", ""),
       "Arvel callback header value must be a numeric string"},
      {"plus alone", with("Arvel-Callback", "+"),
       "Arvel callback header value must be a numeric string"},
      {"two plus signs", with("Arvel-Callback", "++1"),
       "Arvel callback header value must be a numeric string"},
      {"callback with blank", with("Arvel-Callback", " 1"),
       "Arvel callback header value must be a numeric string"},
      {"missing error", without({"Arvel-Error"}), "missing Arvel-Error header"},
      {"error not text", with("Arvel-Error", "\x01"), "Arvel error header value must be a string"},
      {"error not numeric", with("Arvel-Error", "0x1"),
       "Arvel error header value must be a numeric string"},
      {"unsupported type", with("Content-Type", "text/html"),
       "content type text/html is not implemented"},
      {"unsupported type as written", with("Content-Type", "Text/Plain;q=\"a b\""),
       "content type Text/Plain;q=\"a b\" is not implemented"},
      {"bad JSON", [](auto& r) { r.body = bytes("{"); },
       "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while "
       "parsing object key - unexpected end of input; expected string literal"},
  };
  for (const auto& c : cases) {
    auto request = good_request();
    c.edit(request);
    auto parsed = parse_ipc_request(request);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().message(), c.error) << c.name;
  }
}

// Leading zeros are allowed. A value beyond the 32-bit range gives nullopt rather than wrapping.
TEST(IpcRequestParser, CallbackIdsCoverTheWholeU32Range) {
  EXPECT_EQ(parse_callback_id("0"), 0u);
  EXPECT_EQ(parse_callback_id("+42"), 42u);
  EXPECT_EQ(parse_callback_id("0004294967295"), 4294967295u);
  EXPECT_EQ(parse_callback_id("99999999999999999999999"), std::nullopt);
}

// ---- message channel ----

constexpr std::string_view k_good_message =
    R"({"cmd":"plugin:app|version","callback":7,"error":8,"payload":{"x":[1]},)"
    R"("options":{"headers":{"Arvel-Channel-Id":"3","X-Tab":"a\tb"},"customProtocolIpcBlocked":true},)"
    R"("__ARVEL_INVOKE_KEY__":"key","extra":"ignored"})";

TEST(MessageChannelParser, ReadsAMessageAndBuildsItsRequest) {
  // Unknown top-level members such as "extra" are ignored.
  auto message = parse_channel_message(k_good_message);
  ASSERT_TRUE(message) << message.error().message();
  EXPECT_EQ(message->cmd, "plugin:app|version");
  EXPECT_EQ(message->invoke_key, "key");
  ASSERT_TRUE(message->options);
  EXPECT_TRUE(message->options->custom_protocol_ipc_blocked);

  auto page = Url::parse("arvel://localhost/index.html");
  ASSERT_TRUE(page);
  // The request URL is the page URL the caller passes in, not anything from the message, which is
  // moved in.
  const InvokeRequest request = to_invoke_request(std::move(*message), *page);
  EXPECT_EQ(request.command, "plugin:app|version");
  EXPECT_EQ(request.callback, CallbackFn{7});
  EXPECT_EQ(request.error, CallbackFn{8});
  EXPECT_EQ(request.url, *page);
  EXPECT_EQ(request.invoke_key, "key");
  ASSERT_TRUE(request.body.is_json());
  EXPECT_EQ(*request.body.as_json(), json::Value::parse(R"({"x":[1]})"));
  // Option headers keep their order, and a tab is allowed inside a value.
  EXPECT_THAT(request.headers, ElementsAre(Pair("Arvel-Channel-Id", "3"), Pair("X-Tab", "a\tb")));
}

TEST(MessageChannelParser, OptionsMayBeAbsentOrNull) {
  // Absent, null and empty options all lead to no headers.
  for (const std::string options : {"", R"(,"options":null)", R"(,"options":{})"}) {
    const std::string text =
        R"({"cmd":"c","callback":1,"error":2,"payload":null,"__ARVEL_INVOKE_KEY__":"k")" + options +
        "}";
    auto message = parse_channel_message(text);
    ASSERT_TRUE(message) << text;
    auto page = Url::parse("arvel://localhost/");
    const InvokeRequest request = to_invoke_request(std::move(*message), *page);
    EXPECT_TRUE(request.headers.empty()) << text;
    // A null payload becomes a JSON null body.
    EXPECT_TRUE(request.body.as_json()->is_null()) << text;
  }
}

TEST(MessageChannelParser, FaultsAreReportedWithTheirTexts) {
  const std::string head =
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__ARVEL_INVOKE_KEY__":"k",)";
  struct Case {
    std::string text;
    std::string error;
  };
  // Missing members are reported by their JSON name. Type faults name the kind found and the kind
  // expected. Invalid headers quote both name and value: a name with a blank, an empty name or a
  // colon fails, and so does a value with a newline, NUL or DEL. A payload of any JSON type, even
  // a number, is accepted.
  const std::vector<Case> cases = {
      {"not json",
       "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while "
       "parsing value - invalid literal; last read: 'no'"},
      {"[]", "invalid type: sequence, expected struct Message"},
      {R"({"callback":1,"error":2,"payload":{},"__ARVEL_INVOKE_KEY__":"k"})",
       "missing field `cmd`"},
      {R"({"cmd":"c","callback":1,"error":2,"__ARVEL_INVOKE_KEY__":"k"})",
       "missing field `payload`"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":1})", "missing field `__ARVEL_INVOKE_KEY__`"},
      // Members are checked in document order.
      {R"({"callback":-1,"cmd":5})", "invalid value: integer `-1`, expected u32"},
      {R"({"cmd":"c","callback":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {head + R"("options":"x"})", "invalid type: string \"x\", expected struct RequestOptions"},
      {head + R"("options":{"customProtocolIpcBlocked":1}})",
       "invalid type: integer `1`, expected a boolean"},
      {head + R"("options":{"headers":[]}})", "invalid type: sequence, expected a map"},
      {head + R"("options":{"headers":{"A":1}}})", "invalid type: integer `1`, expected a string"},
      {head + R"("options":{"headers":{"a b":"v"}}})", "invalid header `a b` `v`"},
      {head + R"("options":{"headers":{"":"v"}}})", "invalid header `` `v`"},
      {head + R"("options":{"headers":{"A:":"v"}}})", "invalid header `A:` `v`"},
      {head + R"("options":{"headers":{"A":"x\ny"}}})", "invalid header `A` `x\ny`"},
      {head + R"("options":{"headers":{"A":"\u0000"}}})",
       std::string("invalid header `A` `\0`", 22)},
      {head + R"("options":{"headers":{"A":"\u007f"}}})", "invalid header `A` `\x7F`"},
      // A string value fault anywhere in the map comes before a header fault.
      {head + R"("options":{"headers":{"a b":"v","B":false}}})",
       "invalid type: boolean `false`, expected a string"},
  };
  for (const auto& c : cases) {
    auto message = parse_channel_message(c.text);
    ASSERT_FALSE(message) << c.text;
    EXPECT_EQ(message.error().message(), c.error) << c.text;
  }
}

TEST(MessageChannelParser, ControlCharactersOutsideTheForbiddenSetAreAccepted) {
  // Tab and bytes above 0x7F are allowed in header values.
  const std::string text =
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__ARVEL_INVOKE_KEY__":"k",)"
      R"("options":{"headers":{"A":"\t\u00e9~ "}}})";
  auto message = parse_channel_message(text);
  ASSERT_TRUE(message) << message.error().message();
  EXPECT_THAT(message->options->headers, ElementsAre(Pair("A", "\t\xC3\xA9~ ")));
}

TEST(MessageChannelParser, ConsoleErrorScriptQuotesTheText) {
  // The text becomes a quoted JS string: the inner quote and the real newline come back as \" and
  // \n.
  EXPECT_EQ(console_error_script("invalid header `a\"b` `\n`"),
            R"(console.error("invalid header `a\"b` `\n`"))");
}

// ---- "ipc" scheme responses ----

TEST(IpcResponse, EveryAnswerCarriesTheAccessControlHeadersLast) {
  // The JSON text is the body unchanged. Arvel-Response tells the page whether the body is a
  // result or an error. Listing it in Access-Control-Expose-Headers lets page scripts read it
  // under CORS.
  const auto ok_json = ipc_invoke_response(InvokeResponse::ok_json(R"({"a":1})"));
  EXPECT_EQ(ok_json.status, 200);
  EXPECT_EQ(text_of(ok_json.body), R"({"a":1})");
  EXPECT_THAT(ok_json.headers,
              ElementsAre(Pair("Content-Type", "application/json"), Pair("Arvel-Response", "ok"),
                          Pair("Access-Control-Allow-Origin", "*"),
                          Pair("Access-Control-Expose-Headers", "Arvel-Response")));

  // Raw results are sent as application/octet-stream, byte for byte.
  const auto ok_raw = ipc_invoke_response(InvokeResponse::ok_raw({0, 1, 2}));
  EXPECT_EQ(ok_raw.status, 200);
  EXPECT_EQ(ok_raw.body, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_THAT(ok_raw.headers, ElementsAre(Pair("Content-Type", "application/octet-stream"),
                                          Pair("Arvel-Response", "ok"), Pair(testing::_, "*"),
                                          Pair(testing::_, "Arvel-Response")));

  // An error still answers 200. The message is sent as a quoted JSON string and marked by
  // Arvel-Response: error.
  const auto error = ipc_invoke_response(InvokeResponse::error("Command x not found"));
  EXPECT_EQ(error.status, 200);
  EXPECT_EQ(text_of(error.body), R"("Command x not found")");
  EXPECT_THAT(error.headers,
              ElementsAre(Pair("Content-Type", "application/json"), Pair("Arvel-Response", "error"),
                          Pair(testing::_, "*"), Pair(testing::_, "Arvel-Response")));
}

TEST(IpcResponse, OptionsMethodNotAllowedAndServerErrors) {
  // Method names are matched case-sensitively, so "post" counts as Other.
  EXPECT_EQ(classify_ipc_method("OPTIONS"), IpcMethod::Options);
  EXPECT_EQ(classify_ipc_method("POST"), IpcMethod::Post);
  EXPECT_EQ(classify_ipc_method("GET"), IpcMethod::Other);
  EXPECT_EQ(classify_ipc_method("post"), IpcMethod::Other);

  // The preflight answer has no body, adds Allow-Headers "*" in front, and carries no
  // Arvel-Response header.
  const auto options = ipc_options_response();
  EXPECT_EQ(options.status, 200);
  EXPECT_TRUE(options.body.empty());
  EXPECT_THAT(options.headers,
              ElementsAre(Pair("Access-Control-Allow-Headers", "*"),
                          Pair("Access-Control-Allow-Origin", "*"),
                          Pair("Access-Control-Expose-Headers", "Arvel-Response")));

  const auto not_allowed = ipc_method_not_allowed_response();
  EXPECT_EQ(not_allowed.status, 405);
  EXPECT_EQ(text_of(not_allowed.body), "only POST and OPTIONS are allowed");
  // header() looks names up without regard to case.
  EXPECT_EQ(not_allowed.header("content-type"), "text/plain");
  EXPECT_EQ(not_allowed.header("access-control-allow-origin"), "*");

  // Failures outside a command answer 500 as plain text, still with the access-control headers.
  const auto failed = ipc_error_response(k_webview_not_found_text);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(text_of(failed.body), "failed to acquire webview reference");
  EXPECT_EQ(failed.header("Content-Type"), "text/plain");
  EXPECT_EQ(failed.header("Access-Control-Expose-Headers"), "Arvel-Response");
}

TEST(IpcResponse, AccessControlHeadersReplaceSameNamedOnes) {
  platform::HttpResponse response;
  response.headers = {{"access-control-allow-origin", "https://x"},
                      {"X", "1"},
                      {"ACCESS-CONTROL-EXPOSE-HEADERS", "Other"}};
  // Existing access-control headers are removed whatever their case. The canonical pair is then
  // appended after the headers that remain.
  add_access_control_headers(response);
  EXPECT_THAT(response.headers,
              ElementsAre(Pair("X", "1"), Pair("Access-Control-Allow-Origin", "*"),
                          Pair("Access-Control-Expose-Headers", "Arvel-Response")));
}

// ---- message channel answers ----

// JSON object text of exactly `size` bytes: {"a":"xxx..."}.
std::string object_of_size(std::size_t size) {
  // The fixed part {"a":""} is 8 bytes, so size must be at least 8, and size - 8 x's fill the
  // rest.
  return R"({"a":")" + std::string(size - 8, 'x') + R"("})";
}

TEST(CallbackScript, LargeObjectsAndArraysGoThroughJsonParse) {
  // The cut is above 10,240 bytes. Exactly 10,240 is inlined as a JS literal, while 10,241 is
  // wrapped as JSON.parse of a single-quoted string.
  const std::string at_limit = object_of_size(10'240);
  EXPECT_EQ(callback_argument(at_limit), at_limit);

  const std::string over = object_of_size(10'241);
  EXPECT_EQ(callback_argument(over), "JSON.parse('" + over + "')");

  // 10,239 digits plus two brackets make 10,241 bytes, so arrays cross the same limit.
  const std::string array = "[" + std::string(10'239, '1') + "]";
  EXPECT_EQ(callback_argument(array), "JSON.parse('" + array + "')");

  // Strings and numbers are written as they are at any length.
  const std::string string = "\"" + std::string(20'000, 'y') + "\"";
  EXPECT_EQ(callback_argument(string), string);

  // Backslashes and single quotes are escaped so the literal reads back as the text.
  const std::string quoted = R"({"a":"it's \"q\" \\ )" + std::string(10'240, 'z') + R"("})";
  const std::string escaped = R"({"a":"it\'s \\"q\\" \\\\ )" + std::string(10'240, 'z') + R"("})";
  EXPECT_EQ(callback_argument(quoted), "JSON.parse('" + escaped + "')");
}

TEST(CallbackScript, ChoosesTheCallbackAndArgumentByAnswer) {
  // An id above 2^31 shows that ids are printed as unsigned.
  const CallbackFn ok{4000000000u};
  const CallbackFn err{9};
  EXPECT_EQ(callback_script(InvokeResponse::ok_json("null"), ok, err),
            "window.__ARVEL_INTERNALS__.runCallback(4000000000, null)");
  // Raw bytes become a JS array of decimal byte values, and no bytes gives [].
  EXPECT_EQ(callback_script(InvokeResponse::ok_raw({1, 2, 255}), ok, err),
            "window.__ARVEL_INTERNALS__.runCallback(4000000000, [1,2,255])");
  EXPECT_EQ(callback_script(InvokeResponse::ok_raw({}), ok, err),
            "window.__ARVEL_INTERNALS__.runCallback(4000000000, [])");
  // Errors go to the error callback with the message as a JSON string literal.
  EXPECT_EQ(callback_script(InvokeResponse::error("no \"way\""), ok, err),
            R"(window.__ARVEL_INTERNALS__.runCallback(9, "no \"way\""))");

  // Error values pass through the same size rule as results.
  const std::string big_error = object_of_size(10'241);
  EXPECT_EQ(callback_script(InvokeResponse::error(json::Value::parse(big_error)), ok, err),
            "window.__ARVEL_INTERNALS__.runCallback(9, JSON.parse('" + big_error + "'))");

  // JSON text that does not parse is reported to the error callback instead.
  EXPECT_EQ(callback_script(InvokeResponse::ok_json("{"), ok, err),
            "window.__ARVEL_INTERNALS__.runCallback(9, \"[json.exception.parse_error.101] parse "
            "error at line 1, column 2: syntax error while parsing object key - unexpected end "
            "of input; expected string literal\")");
}

}  // namespace
}  // namespace arvel
