#pragma once

#include <cstdint>
#include <span>

#include "utils/assets/assets.h"
#include "utils/assets/phf_map.h"

namespace arvel {

// The compiled-in asset store: Brotli-compressed assets and the content-security-policy hashes
// of the HTML pages, in perfect-hash maps generated at build time (tools/asset_gen), plus hashes
// that apply to every page. A default-constructed store is empty and answers nothing.
class EmbeddedAssets final : public Assets {
 public:
  using AssetMap = assets::PhfMap<std::span<const std::uint8_t>>;
  using HtmlHashMap = assets::PhfMap<std::span<const CspHash>>;

  constexpr EmbeddedAssets() = default;
  constexpr EmbeddedAssets(AssetMap assets, std::span<const CspHash> global_hashes,
                           HtmlHashMap html_hashes)
      : m_assets(assets), m_global_hashes(global_hashes), m_html_hashes(html_hashes) {}

  // The embedded store needs nothing from the application.
  void setup(const AppHandle& /*app*/) override {}

  // Decompresses on every call; stored bytes that are not a complete Brotli stream give nothing.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(const AssetKey& key) const override;
  [[nodiscard]] std::vector<AssetEntry> iter() const override;
  [[nodiscard]] std::vector<CspHash> csp_hashes(const AssetKey& html_path) const override;

  [[nodiscard]] constexpr const AssetMap& asset_map() const { return m_assets; }
  [[nodiscard]] constexpr std::span<const CspHash> global_hashes() const { return m_global_hashes; }
  [[nodiscard]] constexpr const HtmlHashMap& html_hash_map() const { return m_html_hashes; }

 private:
  AssetMap m_assets;
  std::span<const CspHash> m_global_hashes;
  HtmlHashMap m_html_hashes;
};

}  // namespace arvel
