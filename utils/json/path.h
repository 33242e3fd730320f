#pragma once

#include <filesystem>

#include "utils/json/primitives.h"

namespace arvel::json {

// A string taken as a path, as it is; anything else is "invalid type: ..., expected path string".
template <>
struct Decode<std::filesystem::path> {
  static Result<std::filesystem::path> decode(const Value& value);
};

}  // namespace arvel::json
