#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "utils/image/icon_error.h"
#include "utils/image/image.h"

namespace arvel {

// Pixels checked to be exactly width x height RGBA pixels, owned, ready for a native menu or
// status-bar layer to turn into its own icon object.
struct RgbaIcon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width;
  std::uint32_t height;
};

// Copies the image's pixels into an icon record, after checking that the byte count is a
// multiple of 4 and that the pixel count matches the dimensions.
[[nodiscard]] std::expected<RgbaIcon, IconError> to_rgba_icon(const Image& image);

}  // namespace arvel
