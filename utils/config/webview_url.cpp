/*
 * Sorts a location string into one of three kinds: an external http or https URL, a URL of any
 * other scheme served by a custom protocol, or a path inside the app when the text does not parse
 * as a URL. The url and path accessors return null for the kinds they do not cover.
 */
#include "utils/config/webview_url.h"
#include "utils/json/path.h"
#include "utils/try.h"

#include <nlohmann/json.hpp>

namespace arvel::config {
namespace {

WebviewUrl classify(Url url) {
  const std::string_view scheme = url.scheme();
  if (scheme == "http" || scheme == "https") return WebviewUrl::external(std::move(url));
  return WebviewUrl::custom_protocol(std::move(url));
}

}  // namespace

WebviewUrl WebviewUrl::external(Url url) {
  return WebviewUrl(ExternalUrl{std::move(url)});
}

WebviewUrl WebviewUrl::app(std::filesystem::path path) {
  return WebviewUrl(std::move(path));
}

WebviewUrl WebviewUrl::custom_protocol(Url url) {
  return WebviewUrl(CustomProtocolUrl{std::move(url)});
}

WebviewUrl WebviewUrl::parse(std::string_view text) {
  // Text such as "index.html" does not parse as a URL and becomes an app path.
  if (auto url = Url::parse(text)) return classify(std::move(*url));
  return app(std::filesystem::path(text));
}

const Url* WebviewUrl::url() const {
  if (const auto* external = std::get_if<ExternalUrl>(&m_value)) return &external->url;
  if (const auto* custom = std::get_if<CustomProtocolUrl>(&m_value)) return &custom->url;
  return nullptr;
}

const std::filesystem::path* WebviewUrl::path() const {
  return std::get_if<std::filesystem::path>(&m_value);
}

std::string WebviewUrl::to_string() const {
  if (const Url* address = url()) return address->as_str();
  return path()->string();
}

}  // namespace arvel::config

namespace arvel::json {

Result<config::WebviewUrl> Decode<config::WebviewUrl>::decode(const Value& value) {
  // Tried as a URL first, then as a path; both take only strings.
  auto choice = ARVEL_TRY(read_untagged<std::variant<Url, std::filesystem::path>>(
      value, "WebviewUrlDeserializer", json::decode<Url>, json::decode<std::filesystem::path>));
  // Decoding ends in the same three kinds as parse.
  if (auto* path = std::get_if<std::filesystem::path>(&choice)) {
    return config::WebviewUrl::app(std::move(*path));
  }
  return config::classify(std::move(std::get<Url>(choice)));
}

}  // namespace arvel::json
