/*
 * Stores RGBA bytes as either a borrowed span or an owned vector in one variant. The two named
 * factories pick the alternative, and the private constructor stores it. Readers go through
 * rgba(), and to_owned gives back an image whose variant holds the vector.
 */
#include "utils/image/image.h"

#include <utility>

namespace arvel {

Image::Image(std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> rgba,
             std::uint32_t width, std::uint32_t height)
    : m_rgba(std::move(rgba)), m_width(width), m_height(height) {}

Image Image::borrowed(std::span<const std::uint8_t> rgba, std::uint32_t width,
                      std::uint32_t height) {
  return Image(rgba, width, height);
}

Image Image::owned(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  return Image(std::move(rgba), width, height);
}

std::span<const std::uint8_t> Image::rgba() const {
  // Each alternative converts to a const span. For the owned vector, the span points into this
  // image's own buffer, so it is valid only while the image keeps that vector.
  return std::visit([](const auto& bytes) { return std::span<const std::uint8_t>(bytes); }, m_rgba);
}

Image Image::to_owned() && {
  // Only an owned buffer can be handed over without copying. A borrowed image falls through to the
  // const& overload, which copies its bytes.
  if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&m_rgba)) {
    return owned(std::move(*bytes), m_width, m_height);
  }
  return std::as_const(*this).to_owned();
}

Image Image::to_owned() const& {
  const auto bytes = rgba();
  return owned(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), m_width, m_height);
}

}  // namespace arvel
