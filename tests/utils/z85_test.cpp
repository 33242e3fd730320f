/*
 * Tests the Z85 codec on the reference vector, a sixteen-byte round trip, and inputs with a bad
 * length or bad characters.
 */
#include "utils/z85.h"

#include <gtest/gtest.h>

namespace arvel {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
  // The test vector of the Z85 reference (RFC 32/Z85).
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85::encode(hello), "HelloWorld");
  EXPECT_EQ(z85::decode("HelloWorld"), std::vector<std::uint8_t>(std::begin(hello), std::end(hello)));
}

TEST(Z85, RoundTripsSixteenBytesAsTwentyCharacters) {
  std::vector<std::uint8_t> bytes(16);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 255);
  auto text = z85::encode(bytes);
  ASSERT_TRUE(text);
  // Four bytes become five characters, so 16 / 4 * 5 = 20.
  EXPECT_EQ(text->size(), 20u);
  EXPECT_EQ(z85::decode(*text), bytes);
}

TEST(Z85, RefusesBadLengthsAndCharacters) {
  const std::uint8_t three[] = {1, 2, 3};
  // Encoding needs a multiple of four bytes and decoding a multiple of five characters, and the
  // double quote is outside the Z85 alphabet.
  EXPECT_FALSE(z85::encode(three));
  EXPECT_FALSE(z85::decode("abcd"));
  EXPECT_FALSE(z85::decode("abc\"d"));
  EXPECT_FALSE(z85::decode("#####"));  // exceeds 32 bits
}

}  // namespace
}  // namespace arvel
