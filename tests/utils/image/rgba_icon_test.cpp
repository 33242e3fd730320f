/*
 * Checks to_rgba_icon. The buffer length must be a multiple of 4. Then the pixel count, bytes / 4,
 * must equal width times height, computed without 32-bit overflow. A matching image, borrowed or
 * owned, becomes an icon with its own copy of the bytes. The last test checks the text of an OS
 * error.
 */
#include "utils/image/rgba_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace arvel {
namespace {

TEST(RgbaIcon, RejectsBuffersThatDoNotMatchTheDimensions) {
  struct Case {
    std::size_t bytes;
    std::uint32_t width;
    std::uint32_t height;
    std::string message;
  };
  // Worked cases: 15 bytes is not divisible by 4. 12 bytes is 3 pixels, while 2x2 needs 4. 65536
  // squared is 4294967296, which would wrap to 0 in 32 bits and so falsely match an empty buffer.
  const Case cases[] = {
      {15, 2, 2,
       "The length of the `rgba` argument (15) isn't divisible by 4, making it impossible to "
       "interpret as 32bpp RGBA pixels."},
      {12, 2, 2,
       "The specified dimensions (2x2) don't match the number of pixels supplied by the `rgba` "
       "argument (3). For those dimensions, the expected pixel count is 4."},
      // 65536 x 65536 does not fit 32 bits; an empty buffer must not pass as a match.
      {0, 65536, 65536,
       "The specified dimensions (65536x65536) don't match the number of pixels supplied by the "
       "`rgba` argument (0). For those dimensions, the expected pixel count is 4294967296."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The buffer is a zero-filled vector of the given length; only its size matters to these
    // checks.
    const auto icon =
        to_rgba_icon(Image::owned(std::vector<std::uint8_t>(c.bytes), c.width, c.height));
    ASSERT_FALSE(icon.has_value());
    EXPECT_EQ(icon.error().message(), c.message);
  }
}

TEST(RgbaIcon, ConvertsAMatchingImageIntoAnOwnedCopy) {
  static const std::uint8_t pixels[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const auto icon = to_rgba_icon(Image::borrowed(pixels, 3, 2));
  ASSERT_TRUE(icon.has_value()) << icon.error().message();
  EXPECT_EQ(icon->rgba, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
  // The icon copies the bytes even from a borrowed image, so it does not depend on the caller's
  // array staying alive.
  EXPECT_NE(icon->rgba.data(), pixels);
  EXPECT_EQ(icon->width, 3u);
  EXPECT_EQ(icon->height, 2u);
}

TEST(RgbaIcon, OsErrorCarriesTheSystemMessage) {
  // os_error puts a fixed prefix before the system text.
  EXPECT_EQ(IconError::os_error("no display").message(),
            "OS error when instantiating the icon: no display");
}

}  // namespace
}  // namespace arvel
