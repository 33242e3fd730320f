/*
 * Implements SipHash over a four-word state: absorb seeds it from the key and compresses each
 * 8-byte little-endian block and a length-tagged final block, then each entry point runs its own
 * finalisation. The 128-bit form marks the state with different constants and folds twice to get
 * two words.
 */
#include "utils/assets/siphash.h"

#include <bit>

namespace arvel::assets {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  // One SipRound; the rotation amounts are fixed by the algorithm, so changing any breaks
  // agreement with published vectors and with generated maps.
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void rounds(int count) {
    for (int i = 0; i < count; ++i) round();
  }

  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

std::uint64_t read_le64(const std::uint8_t* p, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{p[i]} << (8 * i);
  return value;
}

// Initialisation and compression of every block, including the final one that carries the
// message length in its top byte. `wide` selects the 128-bit variant.
State absorb(SipRounds rounds, SipKey key, std::span<const std::uint8_t> data, bool wide) {
  State s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
          key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  // The 128-bit variant also marks v1, so both widths diverge before the first block.
  if (wide) s.v1 ^= 0xee;

  const std::size_t full = data.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) {
    const std::uint64_t m = read_le64(data.data() + i, 8);
    s.v3 ^= m;
    s.rounds(rounds.c);
    s.v0 ^= m;
  }
  // Tail bytes fill the low end and the length modulo 256 the top byte: a 13-byte message gives 13
  // << 56 over its five tail bytes; an empty one gives zero.
  const std::uint64_t last =
      (std::uint64_t{data.size() & 0xff} << 56) | read_le64(data.data() + full, data.size() - full);
  s.v3 ^= last;
  s.rounds(rounds.c);
  s.v0 ^= last;
  return s;
}

}  // namespace

std::uint64_t siphash_64(SipRounds rounds, SipKey key, std::span<const std::uint8_t> data) {
  State s = absorb(rounds, key, data, false);
  s.v2 ^= 0xff;
  s.rounds(rounds.d);
  return s.fold();
}

SipHash128 siphash_128(SipRounds rounds, SipKey key, std::span<const std::uint8_t> data) {
  State s = absorb(rounds, key, data, true);
  s.v2 ^= 0xee;
  s.rounds(rounds.d);
  const std::uint64_t h1 = s.fold();
  // A second d rounds after marking v1 with 0xdd derive h2 from the same state.
  s.v1 ^= 0xdd;
  s.rounds(rounds.d);
  return {h1, s.fold()};
}

}  // namespace arvel::assets
