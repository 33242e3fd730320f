#pragma once

#include <optional>
#include <vector>

#include "utils/acl/value.h"

namespace arvel::acl {

// Scope values a permission or a grant attaches to the commands it covers; a command reads them
// to narrow what its arguments may reach.
struct Scopes {
  std::optional<std::vector<Value>> allow;
  std::optional<std::vector<Value>> deny;

  [[nodiscard]] bool empty() const { return !allow && !deny; }

  friend bool operator==(const Scopes&, const Scopes&) = default;
};

}  // namespace arvel::acl
