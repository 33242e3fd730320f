#pragma once

#include <string>

namespace arvel::acl {

// Why a manifest or capability file cannot be read, or a capability cannot be resolved.
struct AclError {
  std::string reason;
  [[nodiscard]] const std::string& message() const { return reason; }
};

}  // namespace arvel::acl
