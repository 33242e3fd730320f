#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace arvel {

// RGBA pixels, row by row from the top-left corner, 4 bytes per pixel (red, green, blue, alpha),
// rows without gaps. The buffer is either borrowed (bytes that live for the whole program, such
// as compiled-in data) or owned. Creating an image does not check that the buffer holds
// width x height x 4 bytes; that check happens when it is turned into an icon (`to_rgba_icon`).
class Image {
 public:
  // A view of bytes that outlive every use of the image (static storage).
  [[nodiscard]] static Image borrowed(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                      std::uint32_t height);
  [[nodiscard]] static Image owned(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                   std::uint32_t height);

  [[nodiscard]] std::span<const std::uint8_t> rgba() const;
  [[nodiscard]] std::uint32_t width() const { return m_width; }
  [[nodiscard]] std::uint32_t height() const { return m_height; }
  [[nodiscard]] bool is_borrowed() const {
    return std::holds_alternative<std::span<const std::uint8_t>>(m_rgba);
  }

  // An image that owns its pixels: a borrowed buffer is copied, an owned one is moved over
  // without copying.
  [[nodiscard]] Image to_owned() &&;
  // The same for an image that stays in use: the pixels are always copied.
  [[nodiscard]] Image to_owned() const&;

 private:
  Image(std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> rgba,
        std::uint32_t width, std::uint32_t height);

  std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> m_rgba;
  std::uint32_t m_width;
  std::uint32_t m_height;
};

}  // namespace arvel
