#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace arvel {

// Why an image could not become a native icon. Neutral: the menu layer reports it as a bad menu
// icon, the status-bar layer as a bad tray icon; `message()` is the text either one carries.
class IconError {
 public:
  struct ByteCountNotDivisibleBy4 {
    std::size_t byte_count;
  };
  struct DimensionsVsPixelCount {
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t width_x_height;
    std::size_t pixel_count;
  };
  struct OsError {
    std::string message;
  };
  using Kind = std::variant<ByteCountNotDivisibleBy4, DimensionsVsPixelCount, OsError>;

  explicit IconError(Kind kind) : m_kind(std::move(kind)) {}

  [[nodiscard]] static IconError byte_count_not_divisible_by_4(std::size_t byte_count);
  // `width_x_height` is the pixel count the dimensions call for, computed without overflow.
  [[nodiscard]] static IconError dimensions_vs_pixel_count(std::uint32_t width,
                                                           std::uint32_t height,
                                                           std::size_t pixel_count);
  // A failure of the operating system while it made the icon; `message` is the system's text.
  [[nodiscard]] static IconError os_error(std::string message);

  [[nodiscard]] const Kind& kind() const { return m_kind; }
  [[nodiscard]] std::string message() const;

 private:
  Kind m_kind;
};

}  // namespace arvel
