#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ipc/invoke_request.h"
#include "runtime/platform/types.h"

namespace arvel {

// The ok value of a command: JSON text, or raw bytes that reach the page as an ArrayBuffer.
struct InvokeResponseBody {
  struct Json {
    std::string text;
    friend bool operator==(const Json&, const Json&) = default;
  };
  using Raw = std::vector<std::uint8_t>;

  std::variant<Json, Raw> value;
  friend bool operator==(const InvokeResponseBody&, const InvokeResponseBody&) = default;
};

// The answer to one command: ok with a body, or error with a JSON value.
struct InvokeResponse {
  struct Ok {
    InvokeResponseBody body;
    friend bool operator==(const Ok&, const Ok&) = default;
  };
  struct Err {
    json::Value value;
    friend bool operator==(const Err&, const Err&) = default;
  };

  std::variant<Ok, Err> value;
  friend bool operator==(const InvokeResponse&, const InvokeResponse&) = default;

  [[nodiscard]] static InvokeResponse ok_json(std::string text) {
    return {Ok{InvokeResponseBody{InvokeResponseBody::Json{std::move(text)}}}};
  }
  [[nodiscard]] static InvokeResponse ok_raw(InvokeResponseBody::Raw bytes) {
    return {Ok{InvokeResponseBody{std::move(bytes)}}};
  }
  [[nodiscard]] static InvokeResponse error(json::Value value) { return {Err{std::move(value)}}; }
};

// ---- The "ipc" scheme's answers. Every one carries the access-control headers, set last. ----

// How the "ipc" scheme handler treats a request method (compared case-sensitively).
enum class IpcMethod { Options, Post, Other };
[[nodiscard]] IpcMethod classify_ipc_method(std::string_view method);

// Sets "Access-Control-Allow-Origin: *" and "Access-Control-Expose-Headers: Arvel-Response",
// replacing headers of the same names.
void add_access_control_headers(runtime::platform::HttpResponse& response);

// 200, empty body, "Access-Control-Allow-Headers: *": the answer to a preflight.
[[nodiscard]] runtime::platform::HttpResponse ipc_options_response();
// 405 "only POST and OPTIONS are allowed".
[[nodiscard]] runtime::platform::HttpResponse ipc_method_not_allowed_response();
// 500 with `text` as a "text/plain" body: an unparsable request or a missing web view.
[[nodiscard]] runtime::platform::HttpResponse ipc_error_response(std::string_view text);
// The answer of a dispatched command: always 200; "Arvel-Response" says "ok" or "error".
[[nodiscard]] runtime::platform::HttpResponse ipc_invoke_response(InvokeResponse response);

// Body of the 500 answer for a request from a web view that is not registered.
inline constexpr std::string_view k_webview_not_found_text = "failed to acquire webview reference";

// ---- The message channel's answers: a script evaluated in the page. ----

// JSON text longer than this that is an object or array goes into the script through
// `JSON.parse` of a string literal, which engines parse faster than a large literal.
inline constexpr std::size_t k_inline_json_limit = 10'240;
// The longest `JSON.parse` expression made; a longer text is written as it is.
inline constexpr std::size_t k_max_json_parse_expression = (std::size_t{1} << 30) - 3;

// The argument text for JSON text `json`: `JSON.parse('...')` (backslash before every backslash
// and single quote) when it is over `k_inline_json_limit` bytes and starts with "{" or "[",
// and the expression fits `k_max_json_parse_expression`; otherwise `json` itself.
[[nodiscard]] std::string callback_argument(std::string_view json);

// The script that delivers `response`: `window.__ARVEL_INTERNALS__.runCallback(ID, A)` with the
// success id for ok answers (raw bytes as a JSON array of numbers) and the error id for errors.
// JSON text that does not parse calls the error id with the parse failure as a JSON string.
[[nodiscard]] std::string callback_script(const InvokeResponse& response, CallbackFn callback,
                                          CallbackFn error);

}  // namespace arvel
