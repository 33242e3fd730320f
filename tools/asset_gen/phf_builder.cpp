/*
 * Searches for a perfect-hash layout. `build_phf` rejects duplicate keys, then calls `try_layout`
 * with up to `k_max_attempts` hash keys taken from a fixed SplitMix64 sequence. Each try hashes
 * every key once and groups key indices into buckets by g. It then places the buckets largest
 * first, taking the first displacement pair that puts all of a bucket's keys on free entries. The
 * table has exactly one entry per key, so a successful try fills every entry.
 */
#include "tools/asset_gen/phf_builder.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string_view>

namespace arvel::asset_gen {
namespace {

// There is one bucket per five keys, rounded up, so 12 keys give 3 buckets.
constexpr std::size_t k_keys_per_bucket = 5;
constexpr int k_max_attempts = 1000;

// SplitMix64: a fixed, well-mixed sequence of candidate hash keys.
std::uint64_t next_key(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::optional<PhfLayout> try_layout(std::span<const std::string> keys, std::uint64_t hash_key) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const auto bucket_count =
      static_cast<std::uint32_t>((n + k_keys_per_bucket - 1) / k_keys_per_bucket);

  std::vector<assets::PhfHashes> hashes;
  hashes.reserve(n);
  for (const auto& key : keys) hashes.push_back(assets::phf_hashes(key, hash_key));

  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::uint32_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
  std::vector<std::uint32_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0u);
  // The stable sort keeps equal-sized buckets in index order, which keeps the layout
  // deterministic. Larger buckets go first while most entries are still free.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PhfLayout layout{hash_key, std::vector<assets::Displacement>(bucket_count, {0, 0}), {}};
  // `taken[slot]` holds the index of the key placed at that entry.
  std::vector<std::optional<std::size_t>> taken(n);
  // Slots claimed by the pair being tried are marked with that try's generation.
  std::vector<std::uint64_t> claimed(n, 0);
  std::uint64_t generation = 0;
  std::vector<std::uint32_t> bucket_slots;

  for (const std::uint32_t b : order) {
    const auto& bucket = buckets[b];
    if (bucket.empty()) continue;
    bool placed = false;
    // Both displacements run from 0 to n − 1, which is up to n² pairs per bucket.
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        ++generation;
        bucket_slots.clear();
        bool fits = true;
        for (const std::uint32_t k : bucket) {
          const std::uint32_t slot = assets::phf_index(hashes[k], {d1, d2}, n);
          if (taken[slot] || claimed[slot] == generation) {
            fits = false;
            break;
          }
          claimed[slot] = generation;
          bucket_slots.push_back(slot);
        }
        // A failed pair leaves `taken` untouched; its marks in `claimed` are ignored by later
        // generations.
        if (!fits) continue;
        layout.disps[b] = {d1, d2};
        for (std::size_t i = 0; i < bucket.size(); ++i) taken[bucket_slots[i]] = bucket[i];
        placed = true;
      }
    }
    // If a single bucket cannot be placed, the whole hash key is abandoned.
    if (!placed) return std::nullopt;
  }
  layout.slots.reserve(n);
  // Each entry holds a key by now, because n keys went into n distinct free entries.
  for (const auto& slot : taken) layout.slots.push_back(*slot);
  return layout;
}

}  // namespace

std::optional<PhfLayout> build_phf(std::span<const std::string> keys) {
  // Duplicates are detected by the set, built over views of the keys, coming out smaller than the
  // input.
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
    return std::nullopt;
  }
  // No keys give a default layout with hash key 0 and empty tables.
  if (keys.empty()) return PhfLayout{};
  std::uint64_t state = 0x41525645'4c504846ull;
  for (int attempt = 0; attempt < k_max_attempts; ++attempt) {
    if (auto layout = try_layout(keys, next_key(state))) return layout;
  }
  return std::nullopt;
}

}  // namespace arvel::asset_gen
