#pragma once

#include <cmath>
#include <cstdint>
#include <variant>

// Sizes and positions in physical pixels (device pixels) and logical pixels (device-independent:
// physical = logical x scale factor). Physical values are whole numbers; logical ones are f64.
namespace arvel::runtime {

template <typename T>
struct PhysicalSize {
  T width{};
  T height{};
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

template <typename T>
struct PhysicalPosition {
  T x{};
  T y{};
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// Whether a scale factor can be used: positive and finite.
[[nodiscard]] inline bool validate_scale_factor(double scale_factor) {
  return std::isnormal(scale_factor) && scale_factor > 0;
}

// Rounds to the nearest integer, halves away from zero, saturating at the type's range.
template <typename T>
[[nodiscard]] T round_to(double value);

template <>
[[nodiscard]] inline std::uint32_t round_to<std::uint32_t>(double value) {
  const double r = std::round(value);
  if (!(r > 0)) return 0;
  if (r >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(r);
}

template <>
[[nodiscard]] inline std::int32_t round_to<std::int32_t>(double value) {
  const double r = std::round(value);
  if (std::isnan(r)) return 0;
  if (r <= -2147483648.0) return INT32_MIN;
  if (r >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(r);
}

[[nodiscard]] inline PhysicalSize<std::uint32_t> to_physical(const LogicalSize& s, double scale) {
  return {round_to<std::uint32_t>(s.width * scale), round_to<std::uint32_t>(s.height * scale)};
}
[[nodiscard]] inline PhysicalPosition<std::int32_t> to_physical(const LogicalPosition& p,
                                                               double scale) {
  return {round_to<std::int32_t>(p.x * scale), round_to<std::int32_t>(p.y * scale)};
}
template <typename T>
[[nodiscard]] LogicalSize to_logical(const PhysicalSize<T>& s, double scale) {
  return {static_cast<double>(s.width) / scale, static_cast<double>(s.height) / scale};
}
template <typename T>
[[nodiscard]] LogicalPosition to_logical(const PhysicalPosition<T>& p, double scale) {
  return {static_cast<double>(p.x) / scale, static_cast<double>(p.y) / scale};
}

// A size given in either unit, as commands and configuration give it.
struct Size {
  std::variant<PhysicalSize<std::uint32_t>, LogicalSize> value;

  [[nodiscard]] PhysicalSize<std::uint32_t> to_physical(double scale) const {
    if (const auto* p = std::get_if<PhysicalSize<std::uint32_t>>(&value)) return *p;
    return runtime::to_physical(std::get<LogicalSize>(value), scale);
  }
  [[nodiscard]] LogicalSize to_logical(double scale) const {
    if (const auto* l = std::get_if<LogicalSize>(&value)) return *l;
    return runtime::to_logical(std::get<PhysicalSize<std::uint32_t>>(value), scale);
  }
  friend bool operator==(const Size&, const Size&) = default;
};

// A position given in either unit.
struct Position {
  std::variant<PhysicalPosition<std::int32_t>, LogicalPosition> value;

  [[nodiscard]] PhysicalPosition<std::int32_t> to_physical(double scale) const {
    if (const auto* p = std::get_if<PhysicalPosition<std::int32_t>>(&value)) return *p;
    return runtime::to_physical(std::get<LogicalPosition>(value), scale);
  }
  [[nodiscard]] LogicalPosition to_logical(double scale) const {
    if (const auto* l = std::get_if<LogicalPosition>(&value)) return *l;
    return runtime::to_logical(std::get<PhysicalPosition<std::int32_t>>(value), scale);
  }
  friend bool operator==(const Position&, const Position&) = default;
};

// A rectangle: position and size, each in either unit.
struct Rect {
  Position position{LogicalPosition{}};
  Size size{LogicalSize{}};
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A physical rectangle, as monitors report their work areas.
struct PhysicalRect {
  PhysicalPosition<std::int32_t> position;
  PhysicalSize<std::uint32_t> size;
  friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

}  // namespace arvel::runtime
