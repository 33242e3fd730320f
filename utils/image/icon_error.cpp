/*
 * Builds IconError values and renders each kind as its message, visiting the variant with a set of
 * lambdas.
 */
#include "utils/image/icon_error.h"

#include <fmt/format.h>

#include <utility>

namespace arvel {

namespace {

// Merges lambdas into one visitor. Every alternative of Kind needs an overload, or std::visit
// fails to compile.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
// Spelled out for compilers without class template argument deduction for aggregates.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

IconError IconError::byte_count_not_divisible_by_4(std::size_t byte_count) {
  return IconError(ByteCountNotDivisibleBy4{byte_count});
}

IconError IconError::dimensions_vs_pixel_count(std::uint32_t width, std::uint32_t height,
                                               std::size_t pixel_count) {
  // Widening before multiplying keeps the product exact: 65536 x 65536 gives 4294967296, which
  // would wrap to 0 in 32 bits.
  return IconError(DimensionsVsPixelCount{
      width, height, std::uint64_t{width} * std::uint64_t{height}, pixel_count});
}

IconError IconError::os_error(std::string message) {
  return IconError(OsError{std::move(message)});
}

std::string IconError::message() const {
  return std::visit(
      Overloaded{
          [](const ByteCountNotDivisibleBy4& e) {
            // A byte_count of 10 reads "(10) isn't divisible by 4".
            return fmt::format(
                "The length of the `rgba` argument ({}) isn't divisible by 4, making it "
                "impossible to interpret as 32bpp RGBA pixels.",
                e.byte_count);
          },
          [](const DimensionsVsPixelCount& e) {
            // The supplied count comes first, then the expected one: 2x2 with 3 pixels supplied
            // ends "(3)... expected pixel count is 4".
            return fmt::format(
                "The specified dimensions ({}x{}) don't match the number of pixels supplied by "
                "the `rgba` argument ({}). For those dimensions, the expected pixel count is {}.",
                e.width, e.height, e.pixel_count, e.width_x_height);
          },
          [](const OsError& e) {
            // Prefixes the system's text unchanged.
            return fmt::format("OS error when instantiating the icon: {}", e.message);
          },
      },
      m_kind);
}

}  // namespace arvel
