#pragma once

#include <cstdint>
#include <span>

// SipHash (Aumasson and Bernstein), the keyed hash with 64-bit or 128-bit output. The perfect-hash
// maps of the asset store use SipHash-1-3 with 128-bit output; the round counts are parameters so
// that the same code can be checked against the published SipHash-2-4 vectors.
namespace arvel::assets {

struct SipKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

// Compression rounds per message block (c) and finalization rounds (d).
struct SipRounds {
  int c;
  int d;
};

inline constexpr SipRounds k_sip13{1, 3};
inline constexpr SipRounds k_sip24{2, 4};

// The two 64-bit output words of the 128-bit variant; the 16 output bytes are h1 then h2,
// each little-endian.
struct SipHash128 {
  std::uint64_t h1;
  std::uint64_t h2;
  friend bool operator==(const SipHash128&, const SipHash128&) = default;
};

// The key words are the little-endian reading of the 16 key bytes (k0 the first eight).
[[nodiscard]] std::uint64_t siphash_64(SipRounds rounds, SipKey key,
                                       std::span<const std::uint8_t> data);
[[nodiscard]] SipHash128 siphash_128(SipRounds rounds, SipKey key,
                                     std::span<const std::uint8_t> data);

}  // namespace arvel::assets
