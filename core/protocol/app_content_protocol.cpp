/*
 * Turns one app-content request into an HTTP response: the URI is cut down to an asset path, the
 * asset is looked up, and headers are added in a fixed order. That order is the configured
 * security headers first, then the origin, the content type and, for pages, the policy. Every
 * header value goes through one check that rejects control characters. The first rejected value or
 * failed lookup aborts the whole response, and serve_app_content turns its text into a 500
 * response. Otherwise the finished response goes to the optional handler.
 */
#include "core/protocol/app_content_protocol.h"

#include <fmt/format.h>

#include <expected>
#include <string>
#include <utility>

#include "core/protocol/asset_lookup.h"
#include "core/protocol/webview_url.h"

namespace arvel::protocol {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string_view request_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (!uri.starts_with(k_app_content_base)) return {};
  uri.remove_prefix(k_app_content_base.size());
  return uri;
}

// A configured value may be a string, used as is; a list, joined with ", "; or a map, whose
// entries become "key value" joined with "; ". So {"a": "1", "b": "2"} gives "a 1; b 2", in the
// map's key order.
std::string header_text(const config::HeaderSource& source) {
  if (const auto* text = std::get_if<std::string>(&source.value)) return *text;
  if (const auto* list = std::get_if<std::vector<std::string>>(&source.value)) {
    return fmt::format("{}", fmt::join(*list, ", "));
  }
  std::string text;
  for (const auto& [key, value] : std::get<std::map<std::string, std::string>>(source.value)) {
    if (!text.empty()) text += "; ";
    text += key;
    text += ' ';
    text += value;
  }
  return text;
}

// Adds a header whose value an HTTP field may carry: visible ASCII, blanks, tabs and bytes
// above 0x7F; control characters (a line break above all) would corrupt the response.
std::expected<void, std::string> add_header(Headers& headers, std::string_view name,
                                            std::string value) {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) {
      return std::unexpected(std::string("failed to parse header value"));
    }
  }
  headers.emplace_back(name, std::move(value));
  return {};
}

std::expected<void, std::string> add_security_headers(Headers& headers,
                                                      const config::HeaderConfig& config) {
  // The table holds pointers into config, so no header source is copied. Absent entries are
  // skipped, and headers are added in the table's order.
  const std::pair<std::string_view, const std::optional<config::HeaderSource>*> k_headers[] = {
      {"Access-Control-Allow-Credentials", &config.access_control_allow_credentials},
      {"Access-Control-Allow-Headers", &config.access_control_allow_headers},
      {"Access-Control-Allow-Methods", &config.access_control_allow_methods},
      {"Access-Control-Expose-Headers", &config.access_control_expose_headers},
      {"Access-Control-Max-Age", &config.access_control_max_age},
      {"Cross-Origin-Embedder-Policy", &config.cross_origin_embedder_policy},
      {"Cross-Origin-Opener-Policy", &config.cross_origin_opener_policy},
      {"Cross-Origin-Resource-Policy", &config.cross_origin_resource_policy},
      {"Permission-Policy", &config.permission_policy},
      {"Service-Worker-Allowed", &config.service_worker_allowed},
      {"Timing-Allow-Origin", &config.timing_allow_origin},
      {"X-Content-Type-Options", &config.x_content_type_options},
      {"Arvel-Custom-Header", &config.arvel_custom_header},
  };
  for (const auto& [name, source] : k_headers) {
    if (!*source) continue;
    // The first value that fails the check stops the loop. Headers added before it stay in the
    // vector, but the caller discards the whole response.
    if (auto added = add_header(headers, name, header_text(**source)); !added) return added;
  }
  return {};
}

// The 200 response for the request, or the text of what went wrong.
std::expected<platform::HttpResponse, std::string> build_response(std::string_view path,
                                                                  const Assets& assets,
                                                                  const config::Config& config,
                                                                  std::string_view window_origin) {
  platform::HttpResponse response;
  if (const auto& security_headers = config.app.security.headers) {
    if (auto added = add_security_headers(response.headers, *security_headers); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  auto add = [&](std::string_view name, std::string value) {
    return add_header(response.headers, name, std::move(value));
  };
  // The window origin is checked like any configured value, so an origin holding a control
  // character also leads to the 500 response.
  if (auto added = add("Access-Control-Allow-Origin", std::string(window_origin)); !added) {
    return std::unexpected(std::move(added.error()));
  }

  auto asset = get_asset(assets, config, path);
  // A missing asset becomes its error message, which ends up as the body of the 500 response.
  if (!asset) return std::unexpected(asset.error().message());
  if (auto added = add("Content-Type", std::move(asset->mime_type)); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (asset->csp_header) {
    if (auto added = add("Content-Security-Policy", std::move(*asset->csp_header)); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  response.body = std::move(asset->bytes);
  return response;
}

}  // namespace

platform::HttpResponse serve_app_content(const platform::HttpRequest& request, const Assets& assets,
                                         const config::Config& config,
                                         std::string_view window_origin,
                                         const WebResourceRequestHandler* handler) {
  auto response = build_response(request_path(request.uri), assets, config, window_origin);
  if (!response) {
    platform::HttpResponse failure;
    failure.status = 500;
    // These headers are set directly, without the control-character check, and the handler is
    // never called for this response.
    failure.headers = {{"Content-Type", "text/plain"},
                       {"Access-Control-Allow-Origin", std::string(window_origin)}};
    failure.body.assign(response.error().begin(), response.error().end());
    return failure;
  }
  // Both a null pointer and an empty function skip the hook; when it runs, the hook may rewrite
  // any part of the successful response.
  if (handler && *handler) (*handler)(request, *response);
  return std::move(*response);
}

}  // namespace arvel::protocol
