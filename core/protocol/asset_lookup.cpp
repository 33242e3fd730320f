/*
 * Resolves a request path to stored bytes through a fixed chain of fallback keys, then prepares
 * the result. HTML pages are rewritten with the configured content security policy and get its
 * header, and every asset gets a MIME type from its bytes and the requested path.
 */
#include "core/protocol/asset_lookup.h"

#include "core/protocol/csp.h"
#include "core/protocol/mime_type.h"
#include "utils/utf8_lossy.h"
#include "utils/log.h"
#include "utils/percent_encoding.h"

namespace arvel::protocol {
namespace {

constexpr std::string_view k_log_target = "arvel::manager";

// The first key of the fallback chain that the store holds, with its bytes.
std::optional<std::pair<std::string, std::vector<std::uint8_t>>> find_asset(
    const Assets& assets, const std::string& path) {
  // For the path "docs" the keys tried are "docs", "docs.html", "docs/index.html" and
  // "index.html". The key returned, not the requested path, later decides whether the asset is
  // treated as HTML.
  if (auto bytes = assets.get(AssetKey(path))) return std::pair{path, std::move(*bytes)};

  log::debug(k_log_target, "Asset `{}` not found; fallback to {}.html", path, path);
  std::string key = path + ".html";
  if (auto bytes = assets.get(AssetKey(key))) return std::pair{std::move(key), std::move(*bytes)};

  log::debug(k_log_target, "Asset `{}` not found; fallback to {}/index.html", path, path);
  key = path + "/index.html";
  if (auto bytes = assets.get(AssetKey(key))) return std::pair{std::move(key), std::move(*bytes)};

  log::debug(k_log_target, "Asset `{}` not found; fallback to index.html", path);
  key = "index.html";
  if (auto bytes = assets.get(AssetKey(key))) return std::pair{std::move(key), std::move(*bytes)};
  return std::nullopt;
}

}  // namespace

Result<Asset> get_asset(const Assets& assets, const config::Config& config, std::string_view path) {
  // For "/docs/" these steps give "/docs" and then "docs". A bare "/" becomes empty and is
  // therefore served as "index.html".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = to_utf8_lossy(percent_decode(path));
  if (decoded.empty()) {
    decoded = "index.html";
  } else if (decoded.starts_with('/')) {
    decoded.erase(0, 1);
  }

  auto found = find_asset(assets, decoded);
  if (!found) {
    Error error = error::AssetNotFound{decoded};
    log::error(k_log_target, "{}", error.message());
    return std::unexpected(std::move(error));
  }
  auto& [key, bytes] = *found;

  Asset asset;
  const auto& policy = config.app.security.csp;
  // Nonces and hashes go only into pages, including a page reached through a fallback. The
  // rewritten text, after lossy UTF-8 conversion, replaces the stored bytes.
  if (key.ends_with(".html") && policy) {
    std::string html =
        to_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::vector<CspHash> hashes = assets.csp_hashes(AssetKey(key));
    asset.csp_header = apply_csp(
        html, *policy, config.app.security.dangerous_disable_asset_csp_modification, hashes);
    bytes.assign(html.begin(), html.end());
  }
  // The MIME type comes from the rewritten bytes and the decoded request path, not from the key
  // that was found.
  asset.mime_type = mime_type(bytes, decoded);
  asset.bytes = std::move(bytes);
  return asset;
}

}  // namespace arvel::protocol
