#include "utils/assets/siphash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace arvel::assets {
namespace {

std::vector<std::uint8_t> counting_bytes(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

// Key 00 01 .. 0f, as the SipHash reference vectors use it.
constexpr SipKey k_reference_key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

// SipHash-2-4 over the messages 00 01 .. (n-1) with the reference key: the published vectors
// (the 64-bit ones of lengths 0 and 15 appear in the SipHash paper), cross-checked against
// libsodium. The 128-bit value is h1, h2 read little-endian from the 16 output bytes.
TEST(SipHash, MatchesSipHash24ReferenceVectors) {
  struct Case {
    std::size_t length;
    std::uint64_t out64;
    SipHash128 out128;
  };
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ull, {0xe6a825ba047f81a3ull, 0x930255c71472f66dull}},
      {1, 0x74f839c593dc67fdull, {0x44af996bd8c187daull, 0x45fc229b11597634ull}},
      {7, 0xab0200f58b01d137ull, {0x53c1dbd8beebf1a1ull, 0x3982f01fa64ab8c0ull}},
      {8, 0x93f5f5799a932462ull, {0x61f55862baa9623bull, 0xb49714f364e2830full}},
      {9, 0x9e0082df0ba9e4b0ull, {0xabbad90a06994426ull, 0xed716dbb028b7fc4ull}},
      {15, 0xa129ca6149be45e5ull, {0x11a8b03399e99354ull, 0xd9c3cf970fec087eull}},
      {16, 0x3f2acc7f57c29bdbull, {0xbb54b067caa4e26eull, 0x77052385bf1533fdull}},
      {63, 0x958a324ceb064572ull, {0x4a83502f77d15051ull, 0x7cbd3f979a063e50ull}},
  };
  for (const auto& c : cases) {
    const auto data = counting_bytes(c.length);
    EXPECT_EQ(siphash_64(k_sip24, k_reference_key, data), c.out64) << "length " << c.length;
    EXPECT_EQ(siphash_128(k_sip24, k_reference_key, data), c.out128) << "length " << c.length;
  }
}

// SipHash-1-3 with 64-bit output and an all-zero key, the string hash of CPython 3.11 with
// PYTHONHASHSEED=0 (hash(bytes(range(n))) as an unsigned 64-bit value).
TEST(SipHash, MatchesSipHash13WithZeroKey) {
  struct Case {
    std::size_t length;
    std::uint64_t out64;
  };
  const Case cases[] = {
      {1, 0x68a914128e01e473ull},  {7, 0x2f098ab0c751325aull},  {8, 0xead411e67ebe2eeaull},
      {9, 0x75927f9d95124362ull},  {15, 0xf30eb725bb91c9eaull}, {16, 0x8972188433a5c5b7ull},
      {63, 0x385d3e39e5f37359ull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(siphash_64(k_sip13, SipKey{0, 0}, counting_bytes(c.length)), c.out64)
        << "length " << c.length;
  }
}

}  // namespace
}  // namespace arvel::assets
