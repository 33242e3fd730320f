// Fuzzes the app-content protocol's answer to a page request: the request path, the first page's
// URL and origin, the asset lookup with its fallbacks, the content-security policy completed with
// nonces and hashes, and the MIME type.
//
// Input, line by line:
//   <request uri>\n             as the web view asks, "arvel://localhost/index.html"
//   <first page>\n              the window's "url" setting: an application path or a URL
//   <security JSON>\n           the "app.security" object on one line (default when it does not read)
//   @@ <asset key>\n<bytes>     then the asset store: each asset starts with a line "@@ <key>" and
//                               holds every byte up to the next "\n@@ " (or the end)
//
// Invariants: no exception escapes; the answer is 200 or 500, every header value can be sent
// (no control character but tab), both answers name the window's origin, a 200 answer has a
// content type, an HTML page served with a policy has no nonce placeholder left for a directive
// the policy may complete, and a policy text keeps its directives through its header form.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/protocol/app_content_protocol.h"
#include "core/protocol/csp.h"
#include "core/protocol/mime_type.h"
#include "core/protocol/webview_url.h"
#include "fuzz/fuzz_input.h"
#include "utils/config/config_reader.h"

namespace {

using arvel::fuzz::require;
namespace platform = arvel::runtime::platform;

constexpr arvel::CspHash k_hashes[] = {
    arvel::CspHash::script("'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"),
    arvel::CspHash::style("'sha256-YWJj'"),
};

// An asset store over a map, as the input gives it; every HTML page has the two hashes above.
class InputAssets final : public arvel::Assets {
 public:
  explicit InputAssets(std::string_view input) {
    constexpr std::string_view k_marker = "@@ ";
    if (!input.starts_with(k_marker)) return;
    while (!input.empty()) {
      input.remove_prefix(k_marker.size());
      const std::string_view key = arvel::fuzz::take_line(input);
      const auto next = input.find("\n@@ ");
      const std::string_view bytes = input.substr(0, next);
      m_files.insert_or_assign(arvel::AssetKey(key).str(),
                               std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      input = next == std::string_view::npos ? std::string_view{} : input.substr(next + 1);
    }
  }

  void setup(const arvel::AppHandle&) override {}
  std::optional<std::vector<std::uint8_t>> get(const arvel::AssetKey& key) const override {
    const auto found = m_files.find(key.str());
    if (found == m_files.end()) return std::nullopt;
    return found->second;
  }
  std::vector<arvel::AssetEntry> iter() const override { return {}; }
  std::vector<arvel::CspHash> csp_hashes(const arvel::AssetKey& key) const override {
    if (!key.str().ends_with(".html")) return {};
    return {std::begin(k_hashes), std::end(k_hashes)};
  }

 private:
  std::map<std::string, std::vector<std::uint8_t>> m_files;
};

bool can_be_sent(std::string_view value) {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

void check_policy_text(const arvel::config::Csp& policy) {
  if (!std::holds_alternative<std::string>(policy.value)) return;
  const auto map = arvel::protocol::csp_map(policy);
  const std::string header = arvel::protocol::csp_header(map);
  const auto again = arvel::protocol::csp_map(arvel::config::Csp{header});
  require(again == map, "a policy text keeps its directives through its header form", header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = arvel::fuzz::as_text(data, size);
  platform::HttpRequest request;
  request.uri = std::string(arvel::fuzz::take_line(input));
  const auto first_page = arvel::config::WebviewUrl::parse(arvel::fuzz::take_line(input));

  arvel::config::Config config;
  config.identifier = "dev.arvel.fuzz";
  if (const auto security_json = arvel::fuzz::parse_json(arvel::fuzz::take_line(input))) {
    if (auto security = arvel::config::read_security_config(*security_json)) {
      config.app.security = std::move(*security);
    }
  }
  const InputAssets assets(input);

  const arvel::Url base = arvel::protocol::base_url(config);
  std::string origin = "null";
  if (auto chosen = arvel::protocol::choose_webview_url(first_page, base)) {
    auto again = arvel::Url::parse(chosen->as_str());
    require(again && *again == *chosen, "the first page's URL parses back", chosen->as_str());
    origin = arvel::protocol::window_origin(*chosen);
    require(origin == "null" || origin.starts_with(std::string(chosen->scheme()) + "://"),
            "an origin is \"null\" or scheme://host", origin);
  }

  const platform::HttpResponse response =
      arvel::protocol::serve_app_content(request, assets, config, origin, nullptr);
  require(response.status == 200 || response.status == 500, "the answer is 200 or 500");
  for (const auto& [name, value] : response.headers) {
    require(can_be_sent(value), "every header value can be sent", name + ": " + value);
  }
  const auto allowed = response.header("Access-Control-Allow-Origin");
  require(allowed && *allowed == origin, "the answer names the window's origin");

  if (response.status == 200) {
    const auto type = response.header("Content-Type");
    require(type && !type->empty(), "a served asset has a content type");
    const auto& csp = config.app.security.csp;
    if (csp && response.header("Content-Security-Policy")) {
      const std::string_view body(reinterpret_cast<const char*>(response.body.data()),
                                  response.body.size());
      const auto& disabled = config.app.security.dangerous_disable_asset_csp_modification;
      if (disabled.can_modify("script-src")) {
        require(body.find(arvel::protocol::k_script_nonce_token) == std::string_view::npos,
                "no script nonce placeholder is left");
      }
      if (disabled.can_modify("style-src")) {
        require(body.find(arvel::protocol::k_style_nonce_token) == std::string_view::npos,
                "no style nonce placeholder is left");
      }
    }
  }
  if (config.app.security.csp) check_policy_text(*config.app.security.csp);

  const std::span<const std::uint8_t> bytes(response.body.data(), response.body.size());
  require(!arvel::protocol::mime_type(bytes, request.uri).empty(), "every asset has a MIME type");
  return 0;
}
