#pragma once

#include <string>
#include <vector>

namespace arvel::acl {

// The commands a permission allows and denies, by snake_case command name.
struct Commands {
  std::vector<std::string> allow;
  std::vector<std::string> deny;

  friend bool operator==(const Commands&, const Commands&) = default;
};

}  // namespace arvel::acl
