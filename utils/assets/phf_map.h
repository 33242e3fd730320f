#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Static perfect-hash maps from text keys, built by the asset generator (tools/asset_gen) and
// compiled in as constant data. A key is hashed with SipHash-1-3 (128-bit output, key words
// k0 = 0 and k1 = the map's 64-bit key) into g, f1, f2; the displacement pair at g modulo the
// number of pairs gives the entry index (d2 + f1 * d1 + f2) modulo the number of entries, in
// wrapping 32-bit arithmetic. The generator and the lookup share these functions.
namespace arvel::assets {

struct PhfHashes {
  std::uint32_t g;   // upper half of the first output word: selects the displacement pair
  std::uint32_t f1;  // lower half of the first output word
  std::uint32_t f2;  // lower half of the second output word
};

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

template <typename V>
struct PhfEntry {
  std::string_view key;
  V value;
};

[[nodiscard]] PhfHashes phf_hashes(std::string_view key, std::uint64_t hash_key);

// `entry_count` must not be zero.
[[nodiscard]] constexpr std::uint32_t phf_index(PhfHashes hashes, Displacement disp,
                                                std::uint32_t entry_count) {
  return (disp.d2 + hashes.f1 * disp.d1 + hashes.f2) % entry_count;
}

template <typename V>
class PhfMap {
 public:
  constexpr PhfMap() = default;
  constexpr PhfMap(std::uint64_t hash_key, std::span<const Displacement> disps,
                   std::span<const PhfEntry<V>> entries)
      : m_key(hash_key), m_disps(disps), m_entries(entries) {}

  // The value stored under `key`, or null when the map does not hold it.
  [[nodiscard]] const V* find(std::string_view key) const {
    if (m_entries.empty() || m_disps.empty()) return nullptr;
    const PhfHashes hashes = phf_hashes(key, m_key);
    const Displacement disp = m_disps[hashes.g % static_cast<std::uint32_t>(m_disps.size())];
    const std::uint32_t index =
        phf_index(hashes, disp, static_cast<std::uint32_t>(m_entries.size()));
    const PhfEntry<V>& entry = m_entries[index];
    return entry.key == key ? &entry.value : nullptr;
  }

  [[nodiscard]] constexpr std::uint64_t hash_key() const { return m_key; }
  [[nodiscard]] constexpr std::span<const Displacement> disps() const { return m_disps; }
  [[nodiscard]] constexpr std::span<const PhfEntry<V>> entries() const { return m_entries; }

 private:
  std::uint64_t m_key = 0;
  std::span<const Displacement> m_disps;
  std::span<const PhfEntry<V>> m_entries;
};

}  // namespace arvel::assets
