/*
 * Tests the two storage modes of Image. A borrowed image views caller bytes with the given size,
 * while an owned image holds its own buffer. to_owned copies the bytes except when called on an
 * owned rvalue, which hands over its existing buffer.
 */
#include "utils/image/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace arvel {
namespace {

constexpr std::array<std::uint8_t, 8> k_pixels = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(Image, BorrowedViewsTheGivenBytesWithoutCheckingTheirLength) {
  // 2 x 2 pixels would need 16 bytes; creation accepts the 8 it is given.
  const Image image = Image::borrowed(k_pixels, 2, 2);
  // is_borrowed reports the mode, and rgba() points at k_pixels itself rather than at a copy.
  EXPECT_TRUE(image.is_borrowed());
  EXPECT_EQ(image.rgba().data(), k_pixels.data());
  EXPECT_EQ(image.rgba().size(), 8u);
  EXPECT_EQ(image.width(), 2u);
  EXPECT_EQ(image.height(), 2u);
}

TEST(Image, ToOwnedCopiesABorrowedBuffer) {
  const Image borrowed = Image::borrowed(k_pixels, 1, 2);
  // Both a named borrowed image and a temporary one must copy, since neither has a buffer of its
  // own to give up.
  for (Image owned : {borrowed.to_owned(), Image::borrowed(k_pixels, 1, 2).to_owned()}) {
    EXPECT_FALSE(owned.is_borrowed());
    EXPECT_NE(owned.rgba().data(), k_pixels.data());
    EXPECT_EQ(std::vector<std::uint8_t>(owned.rgba().begin(), owned.rgba().end()),
              std::vector<std::uint8_t>(k_pixels.begin(), k_pixels.end()));
    EXPECT_EQ(owned.width(), 1u);
    EXPECT_EQ(owned.height(), 2u);
  }
  // Copying leaves the original borrowed view unchanged and still pointing at k_pixels.
  EXPECT_EQ(borrowed.rgba().data(), k_pixels.data());
}

TEST(Image, ToOwnedReusesAnOwnedBufferItConsumes) {
  Image image = Image::owned({9, 8, 7, 6}, 1, 1);
  const std::uint8_t* buffer = image.rgba().data();
  // Calling to_owned on an owned rvalue moves its buffer across, so the data pointer stays the
  // same.
  const Image owned = std::move(image).to_owned();
  EXPECT_FALSE(owned.is_borrowed());
  EXPECT_EQ(owned.rgba().data(), buffer);
  EXPECT_EQ(owned.width(), 1u);
  EXPECT_EQ(owned.height(), 1u);
}

TEST(Image, ToOwnedOfAnImageThatStaysInUseCopies) {
  const Image image = Image::owned({9, 8, 7, 6}, 1, 1);
  // An owned image used as an lvalue stays intact, so to_owned must allocate a new buffer and
  // leave the source at 4 bytes.
  const Image copy = image.to_owned();
  EXPECT_NE(copy.rgba().data(), image.rgba().data());
  EXPECT_EQ(image.rgba().size(), 4u);
  EXPECT_EQ(copy.rgba()[0], 9);
}

}  // namespace
}  // namespace arvel
