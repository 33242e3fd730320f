// Fuzzes the reading of an "ipc" scheme request: the command from the URL, the headers and the
// body, as `parse_ipc_request` gets them from the web view, and the answers made from the result.
//
// Input, in the form of an HTTP/1.1 message:
//   <method> <uri>\n           (no blank: the whole line is the URI and the method is POST)
//   <name>: <value>\n ...      one header a line; the value starts after ": " (or ":"); a line
//                              without ":" is a header with that name and an empty value
//   \n                         an empty line ends the headers
//   <body>                     every byte that follows
//
// Invariants: no exception escapes; a request that reads gives the command as the percent-decoded
// path in UTF-8, callback ids that print back to their header texts, an origin URL that parses
// back to itself, the invoke key and headers as sent, and the body as sent (raw) or as JSON; a
// failure has a text, and its 500 answer carries it with the access-control headers.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/ipc/ipc_response.h"
#include "core/ipc/request_parser.h"
#include "fuzz/fuzz_input.h"

namespace {

using arvel::fuzz::require;
using arvel::runtime::platform::HttpRequest;
using arvel::runtime::platform::HttpResponse;

HttpRequest read_request(std::string_view input) {
  HttpRequest request;
  const std::string_view first = arvel::fuzz::take_line(input);
  if (const auto blank = first.find(' '); blank != std::string_view::npos) {
    request.method = std::string(first.substr(0, blank));
    request.uri = std::string(first.substr(blank + 1));
  } else {
    request.method = "POST";
    request.uri = std::string(first);
  }
  while (!input.empty()) {
    const std::string_view line = arvel::fuzz::take_line(input);
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      request.headers.emplace_back(std::string(line), std::string());
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  request.body.assign(input.begin(), input.end());
  return request;
}

// The callback id text without its "+" and leading zeros, as the number prints.
std::string canonical_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  return std::string(text);
}

bool has_header(const HttpResponse& response, std::string_view name, std::string_view value) {
  const auto found = response.header(name);
  return found && *found == value;
}

void check_access_control(const HttpResponse& response) {
  require(has_header(response, "Access-Control-Allow-Origin", "*"),
          "every ipc answer allows any origin");
  require(has_header(response, "Access-Control-Expose-Headers", "Arvel-Response"),
          "every ipc answer exposes Arvel-Response");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const HttpRequest request = read_request(arvel::fuzz::as_text(data, size));
  (void)arvel::classify_ipc_method(request.method);

  auto parsed = arvel::parse_ipc_request(request);
  if (!parsed) {
    const std::string& text = parsed.error().message();
    require(!text.empty(), "a failure has a text");
    const HttpResponse answer = arvel::ipc_error_response(text);
    require(answer.status == 500, "a request that does not read is answered with 500");
    require(std::string(answer.body.begin(), answer.body.end()) == text,
            "the 500 answer carries the failure text", text);
    check_access_control(answer);
    return 0;
  }

  const arvel::InvokeRequest& invoke = *parsed;
  require(arvel::fuzz::is_utf8(invoke.command), "the command is UTF-8", invoke.command);
  // A plain path reaches dispatch as written.
  constexpr std::string_view k_base = "ipc://localhost/";
  if (std::string_view uri = request.uri; uri.starts_with(k_base)) {
    uri.remove_prefix(k_base.size());
    const bool plain = std::ranges::all_of(uri, [](char c) {
      return c > 0x20 && c < 0x7F && c != '%' && c != '?' && c != '#';
    });
    if (plain) require(invoke.command == uri, "a plain path is the command", invoke.command);
  }

  const auto callback = arvel::find_header(request.headers, "Arvel-Callback");
  const auto error = arvel::find_header(request.headers, "Arvel-Error");
  require(callback && canonical_number(*callback) == std::to_string(invoke.callback.id),
          "the callback id prints back to its header", callback.value_or(""));
  require(error && canonical_number(*error) == std::to_string(invoke.error.id),
          "the error id prints back to its header", error.value_or(""));

  const auto key = arvel::find_header(request.headers, "Arvel-Invoke-Key");
  require(key && *key == invoke.invoke_key, "the invoke key is the header's");
  require(invoke.headers == request.headers, "the headers are kept as they came");

  auto origin = arvel::Url::parse(invoke.url.as_str());
  require(origin.has_value(), "the origin URL parses again", invoke.url.as_str());
  require(origin->as_str() == invoke.url.as_str(), "the origin URL serialises to itself",
          invoke.url.as_str() + " -> " + origin->as_str());

  if (const auto* raw = invoke.body.as_raw()) {
    require(*raw == request.body, "a raw body is the bytes sent");
  } else {
    require(invoke.body.as_json() != nullptr, "a body is raw or JSON");
    // The JSON value prints; invalid UTF-8 cannot have come through the reader.
    (void)invoke.body.as_json()->dump();
  }

  arvel::InvokeResponse ok = arvel::InvokeResponse::ok_json(std::string(invoke.command.size() % 3, '1'));
  check_access_control(arvel::ipc_invoke_response(std::move(ok)));
  return 0;
}
