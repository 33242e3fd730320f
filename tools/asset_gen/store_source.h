#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asset_gen/inline_blocks.h"

namespace arvel::asset_gen {

struct StoredAsset {
  std::string key;                       // asset key text, "/index.html"
  std::vector<std::uint8_t> compressed;  // Brotli stream of the file
};

struct PageHash {
  InlineKind kind;
  std::string source;  // "'sha256-...'"
};

struct PageHashes {
  std::string key;  // asset key of the HTML page
  std::vector<PageHash> hashes;
};

struct StoreContent {
  std::vector<StoredAsset> assets;
  std::vector<PageHashes> pages;
};

// The C++ source of a function `function` (possibly namespace-qualified) that returns an
// `arvel::EmbeddedAssets` over `content`; it includes `header`, which declares the function.
// Byte data is written as string literals so that large assets compile quickly. Fails with a
// message when the keys cannot be laid out (duplicate keys).
[[nodiscard]] std::expected<std::string, std::string> store_source(const StoreContent& content,
                                                                   std::string_view function,
                                                                   std::string_view header);

}  // namespace arvel::asset_gen
