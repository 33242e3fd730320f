#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "utils/assets/phf_map.h"

namespace arvel::asset_gen {

// Where each key goes in a perfect-hash map (see utils/assets/phf_map.h for the lookup).
struct PhfLayout {
  std::uint64_t hash_key = 0;
  std::vector<assets::Displacement> disps;
  std::vector<std::size_t> slots;  // slots[i] is the index in `keys` of the key stored at entry i
};

// Builds the layout for distinct `keys`: the keys are grouped in buckets by g, and from the
// largest bucket down a displacement pair (d1, d2) is searched that puts every key of the bucket
// in a free entry; when a bucket finds none, everything starts again with the next hash key.
// Hash keys come from a fixed sequence, so the same keys always give the same layout. Gives
// nothing for duplicate keys (or, in theory, when no hash key of the sequence works).
[[nodiscard]] std::optional<PhfLayout> build_phf(std::span<const std::string> keys);

}  // namespace arvel::asset_gen
