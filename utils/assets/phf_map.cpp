/*
 * Derives the three 32-bit perfect-hash values of a key from its 128-bit SipHash-1-3 digest.
 */
#include "utils/assets/phf_map.h"

#include "utils/assets/siphash.h"

namespace arvel::assets {

PhfHashes phf_hashes(std::string_view key, std::uint64_t hash_key) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  const SipHash128 h = siphash_128(k_sip13, SipKey{0, hash_key}, bytes);
  // The upper half of h2 goes unused.
  return {static_cast<std::uint32_t>(h.h1 >> 32), static_cast<std::uint32_t>(h.h1),
          static_cast<std::uint32_t>(h.h2)};
}

}  // namespace arvel::assets
