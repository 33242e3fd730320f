#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "utils/assets/asset_key.h"
#include "utils/assets/csp_hash.h"

namespace arvel {

// Defined by the application core; the store only passes it through.
class AppHandle;

// One stored asset as iteration yields it: its key and its stored (still compressed) bytes,
// both viewing data that lives as long as the store.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> bytes;
};

// The source of the application's web content, owned by the application manager and read by
// the app-content protocol. Reading is const and safe from any thread.
class Assets {
 public:
  virtual ~Assets() = default;

  // Called once at start-up with the application handle.
  virtual void setup(const AppHandle& app) = 0;

  // The decompressed bytes of the asset, or nothing when it is absent or cannot be read.
  [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> get(const AssetKey& key) const = 0;

  // Every stored asset with its stored bytes.
  [[nodiscard]] virtual std::vector<AssetEntry> iter() const = 0;

  // The hashes to allow for an HTML page: every global hash, then the page's own, in order.
  [[nodiscard]] virtual std::vector<CspHash> csp_hashes(const AssetKey& html_path) const = 0;
};

}  // namespace arvel
