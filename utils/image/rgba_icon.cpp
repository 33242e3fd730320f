/*
 * Checks an image's byte count against its dimensions and copies its pixels into an owned icon
 * record, reporting each mismatch as an IconError.
 */
#include "utils/image/rgba_icon.h"

namespace arvel {

std::expected<RgbaIcon, IconError> to_rgba_icon(const Image& image) {
  const auto bytes = image.rgba();
  if (bytes.size() % 4 != 0) {
    return std::unexpected(IconError::byte_count_not_divisible_by_4(bytes.size()));
  }
  const std::size_t pixel_count = bytes.size() / 4;
  // Widening to 64 bits keeps width times height from wrapping. A 2 x 3 image needs 6 pixels, that
  // is 24 bytes.
  if (pixel_count != std::uint64_t{image.width()} * std::uint64_t{image.height()}) {
    return std::unexpected(
        IconError::dimensions_vs_pixel_count(image.width(), image.height(), pixel_count));
  }
  return RgbaIcon{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), image.width(),
                  image.height()};
}

}  // namespace arvel
