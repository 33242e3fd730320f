#pragma once

#include <cstdint>

#include "utils/json/primitives.h"

namespace arvel {

// The well-known directories a page can ask for, by their numbers in requests.
enum class BaseDirectory : std::uint16_t {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
};

inline constexpr std::uint16_t k_first_base_directory = 1;
inline constexpr std::uint16_t k_last_base_directory = 23;

}  // namespace arvel

namespace arvel::json {

// A base directory from its number: a value that is not a u16 fails as one; a u16 outside 1..23
// is "invalid value: <n>, expected one of: 1, 2, ..., 23".
template <>
struct Decode<BaseDirectory> {
  static Result<BaseDirectory> decode(const Value& value);
};

}  // namespace arvel::json
