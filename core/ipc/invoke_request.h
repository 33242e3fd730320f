#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "utils/json/error.h"
#include "utils/url.h"

namespace arvel {

// A callback id drawn by the page; every request names a success and an error callback.
struct CallbackFn {
  std::uint32_t id = 0;
  friend bool operator==(const CallbackFn&, const CallbackFn&) = default;
};

// The headers of a request, in the order they came, names as written. A value is kept as bytes:
// readers decide whether it is usable text.
using HeaderMap = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name`, compared without regard to ASCII case.
[[nodiscard]] std::optional<std::string_view> find_header(const HeaderMap& headers,
                                                          std::string_view name);

// Whether a header value is usable as text: every byte a tab or in 0x20..0x7E.
[[nodiscard]] bool is_visible_header_text(std::string_view value);

// The payload of a request: a JSON value, or raw bytes sent as "application/octet-stream".
class InvokeBody {
 public:
  using Raw = std::vector<std::uint8_t>;

  InvokeBody() : m_value(json::Value::object()) {}
  InvokeBody(json::Value json) : m_value(std::move(json)) {}  // NOLINT: implicit by design
  InvokeBody(Raw raw) : m_value(std::move(raw)) {}            // NOLINT: implicit by design

  [[nodiscard]] bool is_json() const { return std::holds_alternative<json::Value>(m_value); }
  [[nodiscard]] bool is_raw() const { return std::holds_alternative<Raw>(m_value); }
  // Null when the body is raw.
  [[nodiscard]] const json::Value* as_json() const { return std::get_if<json::Value>(&m_value); }
  [[nodiscard]] const Raw* as_raw() const { return std::get_if<Raw>(&m_value); }

  friend bool operator==(const InvokeBody&, const InvokeBody&) = default;

 private:
  std::variant<json::Value, Raw> m_value;
};

// One command request as it leaves the transport for dispatch.
struct InvokeRequest {
  std::string command;  // the full command text, "plugin:window|title"
  CallbackFn callback;  // success callback
  CallbackFn error;     // error callback
  Url url;              // the Origin header (ipc scheme) or the page URL (message channel)
  InvokeBody body;
  HeaderMap headers;
  std::string invoke_key;  // as the page sent it; dispatch compares it
};

}  // namespace arvel
