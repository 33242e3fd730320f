/*
 * Fills two 1 MiB buffers from the entropy source and expects them to differ, with the first
 * holding all 256 byte values.
 */
#include "utils/entropy.h"

#include <gtest/gtest.h>

#include <set>

namespace arvel {
namespace {

TEST(Entropy, FillsLargeBuffersWithVaryingBytes) {
  std::vector<std::uint8_t> a(1 << 20), b(1 << 20);
  ASSERT_TRUE(entropy::fill(a));
  ASSERT_TRUE(entropy::fill(b));
  EXPECT_NE(a, b);
  std::set<std::uint8_t> distinct(a.begin(), a.end());
  EXPECT_EQ(distinct.size(), 256u);
}

}  // namespace
}  // namespace arvel
