// Pixels compiled in by arvel_embed_rgba_image, checked against an independent libpng decode of
// the same files.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/test_icon_32.h"
#include "embedded/test_icon_512.h"
#include "utils/image/rgba_icon.h"

namespace arvel {
namespace {

struct DecodedPng {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Decodes a PNG into 8-bit straight RGBA with libpng's row interface.
std::optional<DecodedPng> decode_png(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Only the heap object behind this pointer changes after setjmp, so it stays valid on the
  // error path.
  const auto result = std::make_unique<DecodedPng>();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return std::nullopt;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  result->width = png_get_image_width(png, info);
  result->height = png_get_image_height(png, info);
  const std::size_t stride = png_get_rowbytes(png, info);
  result->rgba.resize(stride * result->height);
  for (std::uint32_t row = 0; row < result->height; ++row) {
    png_read_row(png, result->rgba.data() + row * stride, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return std::move(*result);
}

TEST(EmbeddedRgbaImage, HoldsTheDecodedPngPixelsInPlace) {
  struct Case {
    const char* file;
    Image (*image)();
    std::uint32_t side;
    std::size_t byte_count;
  };
  const Case cases[] = {
      {"32x32.png", embedded::test_icon_32, 32, 4096},
      {"icon.png", embedded::test_icon_512, 512, 1048576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto decoded = decode_png(std::string(ARVEL_ICONS_DIR) + "/" + c.file);
    ASSERT_TRUE(decoded.has_value());

    const Image image = c.image();
    EXPECT_TRUE(image.is_borrowed());
    EXPECT_EQ(image.width(), c.side);
    EXPECT_EQ(image.height(), c.side);
    ASSERT_EQ(image.rgba().size(), c.byte_count);
    EXPECT_EQ(decoded->width, c.side);
    EXPECT_EQ(decoded->height, c.side);
    EXPECT_TRUE(std::equal(image.rgba().begin(), image.rgba().end(), decoded->rgba.begin(),
                           decoded->rgba.end()));

    // Every call views the same compiled-in bytes, aligned as the assembler placed them.
    EXPECT_EQ(c.image().rgba().data(), image.rgba().data());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.rgba().data()) % 16, 0u);

    const auto icon = to_rgba_icon(image);
    ASSERT_TRUE(icon.has_value()) << icon.error().message();
    EXPECT_EQ(icon->width, c.side);
    EXPECT_EQ(icon->height, c.side);
  }
}

}  // namespace
}  // namespace arvel
