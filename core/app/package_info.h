#pragma once

#include <string>
#include <string_view>

#include "utils/semver.h"

namespace arvel {

// What the application says about itself: its name, version and package texts.
struct PackageInfo {
  std::string name;
  Version version;
  std::string_view authors;
  std::string_view description;
  std::string_view internal_name;  // name of the crate-like package unit the program was built from
};

}  // namespace arvel
