#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "utils/json/decode.h"
#include "utils/url.h"

namespace arvel::config {

// The first page of a web view: an external URL ("http" or "https"), a path of the application's
// own content (served by the app-content protocol), or a URL of any other scheme.
// JSON: a string, classified by `parse`; anything else fails with "data did not match any
// variant of untagged enum WebviewUrlDeserializer".
class WebviewUrl {
 public:
  enum class Kind { External, App, CustomProtocol };

  [[nodiscard]] static WebviewUrl external(Url url);
  [[nodiscard]] static WebviewUrl app(std::filesystem::path path);
  [[nodiscard]] static WebviewUrl custom_protocol(Url url);

  // An absolute URL with the scheme "http" or "https" is external, an absolute URL of another
  // scheme a custom-protocol URL, and any other text an application path.
  [[nodiscard]] static WebviewUrl parse(std::string_view text);

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // The URL of an external or custom-protocol address; nullptr for an application path.
  [[nodiscard]] const Url* url() const;
  // The application path; nullptr for a URL.
  [[nodiscard]] const std::filesystem::path* path() const;
  // The URL's text or the path's.
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const WebviewUrl&, const WebviewUrl&) = default;

 private:
  struct ExternalUrl {
    Url url;
    friend bool operator==(const ExternalUrl&, const ExternalUrl&) = default;
  };
  struct CustomProtocolUrl {
    Url url;
    friend bool operator==(const CustomProtocolUrl&, const CustomProtocolUrl&) = default;
  };
  // Alternatives in the order of `Kind`.
  using Variant = std::variant<ExternalUrl, std::filesystem::path, CustomProtocolUrl>;

  explicit WebviewUrl(Variant value) : m_value(std::move(value)) {}

  Variant m_value;
};

}  // namespace arvel::config

namespace arvel::json {
template <>
struct Decode<config::WebviewUrl> {
  static Result<config::WebviewUrl> decode(const Value& value);
};
}  // namespace arvel::json
