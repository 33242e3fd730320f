/*
 * Parses an "ipc" scheme POST into an InvokeRequest and stops at the first check that fails. The
 * command comes from the percent-decoded URI path. The content type, invoke key, Origin and both
 * callback ids are read from headers. The body is decoded by the content type's essence: raw bytes
 * for octet-stream, parsed JSON for application/json. Small grammar readers for tokens and quoted
 * strings back the media-type check, and every failure text becomes the body of a 500 answer.
 */
#include "core/ipc/request_parser.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "utils/ascii.h"
#include "utils/json/nesting.h"
#include "utils/json/parse.h"
#include "utils/percent_encoding.h"
#include "utils/try.h"
#include "utils/utf8_lossy.h"

namespace arvel {

namespace {

constexpr std::string_view k_octet_stream = "application/octet-stream";
constexpr std::string_view k_json = "application/json";

std::unexpected<RequestParseError> fail(std::string text) {
  return std::unexpected(RequestParseError{std::move(text)});
}

// The path of a request target: after the scheme and authority, before any query or fragment.
std::string_view uri_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (const auto scheme_end = uri.find("://"); scheme_end != std::string_view::npos) {
    const auto slash = uri.find('/', scheme_end + 3);
    return slash == std::string_view::npos ? std::string_view{} : uri.substr(slash);
  }
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? uri : uri.substr(colon + 1);
}

bool is_ows(char c) {
  return c == ' ' || c == '\t';
}

// Reads a token at `pos`; false when there is none.
bool read_token(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && is_http_token_char(text[pos])) ++pos;
  return pos > start;
}

// Reads a quoted string at `pos` (RFC 9110: qdtext and quoted pairs).
bool read_quoted_string(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return false;
  for (++pos; pos < text.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '"') {
      ++pos;
      return true;
    }
    if (byte == '\\') {
      if (++pos >= text.size()) return false;
      const auto escaped = static_cast<unsigned char>(text[pos]);
      // A quoted pair may escape a tab or any non-control byte. A backslash as the last byte
      // fails.
      if (escaped != '\t' && (escaped < 0x20 || escaped == 0x7F)) return false;
    } else if (byte != '\t' && (byte < 0x20 || byte == 0x7F)) {
      return false;
    }
  }
  // Running out of text before the closing quote is a failure.
  return false;
}

// The type and subtype of a media type, without parameters.
std::string_view mime_essence(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  text = text.substr(begin);
  // " application/json; charset=utf-8" gives "application/json", and a value of only spaces gives
  // an empty view.
  return text.substr(0, text.find_first_of("; \t"));
}

// A required header that must be text, with the step's two failure texts.
std::expected<std::string_view, RequestParseError> text_header(const HeaderMap& headers,
                                                               std::string_view name,
                                                               std::string_view missing,
                                                               std::string_view not_text) {
  const auto value = find_header(headers, name);
  if (!value) return fail(std::string(missing));
  if (!is_visible_header_text(*value)) return fail(std::string(not_text));
  return *value;
}

// Reads a callback id header: "missing <name> header", "Arvel <which> header value must be a
// string", "Arvel <which> header value must be a numeric string".
std::expected<CallbackFn, RequestParseError> callback_header(const HeaderMap& headers,
                                                             std::string_view name,
                                                             std::string_view which) {
  const auto value = find_header(headers, name);
  if (!value) return fail("missing " + std::string(name) + " header");
  const std::string prefix = "Arvel " + std::string(which) + " header value must be a ";
  if (!is_visible_header_text(*value)) return fail(prefix + "string");
  const auto id = parse_callback_id(*value);
  if (!id) return fail(prefix + "numeric string");
  return CallbackFn{*id};
}

}  // namespace

bool is_valid_mime_type(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && is_ows(text[pos])) ++pos;
  // After leading whitespace a type token and "/" must follow: "text/plain ; a=\"b c\"" passes,
  // while "text/" fails because no subtype token follows.
  if (!read_token(text, pos)) return false;
  if (pos >= text.size() || text[pos] != '/') return false;
  ++pos;
  if (!read_token(text, pos)) return false;
  for (;;) {
    while (pos < text.size() && is_ows(text[pos])) ++pos;
    // Trailing whitespace is accepted; any other byte must open a parameter with ";".
    if (pos == text.size()) return true;
    if (text[pos] != ';') return false;
    ++pos;
    while (pos < text.size() && is_ows(text[pos])) ++pos;
    if (!read_token(text, pos)) return false;
    if (pos >= text.size() || text[pos] != '=') return false;
    ++pos;
    // A token is tried first. read_token leaves pos unchanged when it finds none, so the quoted
    // string is read from the same position.
    if (!read_token(text, pos) && !read_quoted_string(text, pos)) return false;
  }
}

std::optional<std::uint32_t> parse_callback_id(std::string_view text) {
  // Digits accumulate in 64 bits, so overflow is caught at each digit. "4294967295" passes and
  // "4294967296" fails; "+" alone and "-1" fail, and "007" gives 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::expected<InvokeRequest, RequestParseError> parse_ipc_request(
    const runtime::platform::HttpRequest& request) {
  const HeaderMap& headers = request.headers;

  std::string_view path = uri_path(request.uri);
  // Drops the leading slash. A decoded path that is not valid UTF-8 is converted lossily rather
  // than rejected.
  if (!path.empty()) path.remove_prefix(1);
  std::string command = to_utf8_lossy(percent_decode(path));

  // A content type that is not text counts as absent.
  std::string_view content_type = k_octet_stream;
  if (const auto value = find_header(headers, "Content-Type");
      value && is_visible_header_text(*value)) {
    // The whole value is validated, parameters included, while only its essence chooses the body
    // decoding below.
    if (!is_valid_mime_type(*value)) return fail("unknown content type");
    content_type = *value;
  }

  auto key = ARVEL_TRY(text_header(headers, "Arvel-Invoke-Key", "missing Arvel-Invoke-Key header",
                                   "Arvel invoke key header value must be a string"));

  auto origin = ARVEL_TRY(text_header(headers, "Origin", "missing Origin header",
                                      "Origin header value must be a string"));
  auto url = Url::parse(origin);
  // The parsed Origin becomes the url of the request.
  if (!url) return fail("Origin header is not a valid URL");

  auto callback = ARVEL_TRY(callback_header(headers, "Arvel-Callback", "callback"));
  auto error = ARVEL_TRY(callback_header(headers, "Arvel-Error", "error"));

  InvokeBody body;
  const std::string_view essence = mime_essence(content_type);
  if (equal_ignoring_ascii_case(essence, k_octet_stream)) {
    // The bytes are copied, since the request is only borrowed by const reference.
    body = InvokeBody::Raw(request.body);
  } else if (equal_ignoring_ascii_case(essence, k_json)) {
    // An empty JSON body is not an error; body keeps its default empty object.
    if (!request.body.empty()) {
      const std::string_view text(reinterpret_cast<const char*>(request.body.data()),
                                  request.body.size());
      if (auto too_deep = json::nesting_error(text)) return fail(std::move(*too_deep));
      try {
        body = json::parse_keeping_repeated_keys(text);
      } catch (const json::Value::exception& e) {
        return fail(e.what());
      }
    }
  } else {
    // Any other essence, such as "text/plain", is rejected only after every header check has
    // passed.
    return fail("content type " + std::string(content_type) + " is not implemented");
  }

  return InvokeRequest{
      .command = std::move(command),
      .callback = callback,
      .error = error,
      .url = std::move(*url),
      .body = std::move(body),
      .headers = headers,
      .invoke_key = std::string(key),
  };
}

}  // namespace arvel
