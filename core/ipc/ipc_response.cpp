/*
 * Turns command outcomes into the two kinds of answer a page receives: HTTP responses for the
 * "ipc" scheme, and JavaScript callback scripts for the message channel. Every HTTP builder ends
 * with add_access_control_headers. set_header first removes any header of the same name, so each
 * name appears once. Script arguments go through callback_argument, which may wrap large JSON in
 * JSON.parse.
 */
#include "core/ipc/ipc_response.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "utils/ascii.h"

namespace arvel {

namespace {

using runtime::platform::HttpResponse;

void set_header(HttpResponse& response, std::string_view name, std::string_view value) {
  // Removes every existing header of this name regardless of ASCII case, so a second call leaves
  // one entry holding the last value.
  std::erase_if(response.headers,
                [&](const auto& header) { return equal_ignoring_ascii_case(header.first, name); });
  response.headers.emplace_back(name, value);
}

std::vector<std::uint8_t> to_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// JSON text of a value; text that is not UTF-8 is replaced rather than failing.
std::string to_json_text(const json::Value& value) {
  // Compact output (indent -1); bytes that are not valid UTF-8 become replacement characters
  // instead of throwing.
  return value.dump(-1, ' ', false, json::Value::error_handler_t::replace);
}

// Raw bytes become a JS array of decimal numbers: bytes 1 and 255 give "[1,255]", and no bytes
// give "[]".
std::string bytes_as_json_array(const std::vector<std::uint8_t>& bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    out += fmt::format("{}", bytes[i]);
  }
  out += ']';
  return out;
}

std::string run_callback(CallbackFn id, std::string_view argument) {
  return fmt::format("window.__ARVEL_INTERNALS__.runCallback({}, {})", id.id, argument);
}

}  // namespace

IpcMethod classify_ipc_method(std::string_view method) {
  if (method == "OPTIONS") return IpcMethod::Options;
  if (method == "POST") return IpcMethod::Post;
  return IpcMethod::Other;
}

void add_access_control_headers(HttpResponse& response) {
  set_header(response, "Access-Control-Allow-Origin", "*");
  set_header(response, "Access-Control-Expose-Headers", "Arvel-Response");
}

HttpResponse ipc_options_response() {
  HttpResponse response;
  response.status = 200;
  set_header(response, "Access-Control-Allow-Headers", "*");
  add_access_control_headers(response);
  return response;
}

HttpResponse ipc_method_not_allowed_response() {
  // Reuses the 500 builder for the body, content type and access-control headers, then overrides
  // only the status.
  HttpResponse response = ipc_error_response("only POST and OPTIONS are allowed");
  response.status = 405;
  return response;
}

HttpResponse ipc_error_response(std::string_view text) {
  HttpResponse response;
  response.status = 500;
  set_header(response, "Content-Type", "text/plain");
  response.body = to_bytes(text);
  add_access_control_headers(response);
  return response;
}

HttpResponse ipc_invoke_response(InvokeResponse answer) {
  HttpResponse response;
  response.status = 200;
  if (auto* ok = std::get_if<InvokeResponse::Ok>(&answer.value)) {
    if (const auto* text = std::get_if<InvokeResponseBody::Json>(&ok->body.value)) {
      set_header(response, "Content-Type", "application/json");
      response.body = to_bytes(text->text);
    } else {
      set_header(response, "Content-Type", "application/octet-stream");
      // The body is not Json here, so it holds Raw. The bytes are moved out because answer was
      // taken by value.
      response.body = std::move(std::get<InvokeResponseBody::Raw>(ok->body.value));
    }
    set_header(response, "Arvel-Response", "ok");
  } else {
    set_header(response, "Content-Type", "application/json");
    response.body = to_bytes(to_json_text(std::get<InvokeResponse::Err>(answer.value).value));
    set_header(response, "Arvel-Response", "error");
  }
  add_access_control_headers(response);
  return response;
}

std::string callback_argument(std::string_view json) {
  // Empty text stops at the size test, so front() is never read on it. Strings, numbers and
  // literals are always inlined whatever their length.
  if (json.size() <= k_inline_json_limit || (json.front() != '{' && json.front() != '[')) {
    return std::string(json);
  }
  const auto escapes = static_cast<std::size_t>(
      std::ranges::count_if(json, [](char c) { return c == '\\' || c == '\''; }));
  constexpr std::string_view open = "JSON.parse('";
  constexpr std::string_view close = "')";
  // Each backslash or single quote gains one escape byte. For 20000 bytes with 5 such characters
  // the length is 12 + 20000 + 5 + 2 = 20019.
  const std::size_t length = open.size() + json.size() + escapes + close.size();
  if (length > k_max_json_parse_expression) return std::string(json);
  std::string out;
  out.reserve(length);
  out += open;
  for (const char c : json) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += close;
  return out;
}

std::string callback_script(const InvokeResponse& response, CallbackFn callback, CallbackFn error) {
  if (const auto* err = std::get_if<InvokeResponse::Err>(&response.value)) {
    return run_callback(error, callback_argument(to_json_text(err->value)));
  }
  const auto& body = std::get<InvokeResponse::Ok>(response.value).body;
  if (const auto* raw = std::get_if<InvokeResponseBody::Raw>(&body.value)) {
    return run_callback(callback, callback_argument(bytes_as_json_array(*raw)));
  }
  const std::string& text = std::get<InvokeResponseBody::Json>(body.value).text;
  // accept checks the text without throwing. Only when it fails is the text parsed again, to
  // capture the library's message for the error callback.
  if (!json::Value::accept(text)) {
    std::string failure;
    try {
      [[maybe_unused]] const auto parsed = json::Value::parse(text);
    } catch (const json::Value::exception& e) {
      failure = e.what();
    }
    // The failure text goes out as a plain JSON string, without passing through callback_argument.
    return run_callback(error, to_json_text(json::Value(failure)));
  }
  return run_callback(callback, callback_argument(text));
}

}  // namespace arvel
