#pragma once

#include <vector>

#include "utils/acl/value.h"

namespace arvel::acl {

// The scope values gathered for one grant, or for one plugin as a whole.
struct ResolvedScope {
  std::vector<Value> allow;
  std::vector<Value> deny;

  friend bool operator==(const ResolvedScope&, const ResolvedScope&) = default;
};

}  // namespace arvel::acl
