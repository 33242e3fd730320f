#pragma once

#include <string>

#include "utils/acl/scopes.h"

namespace arvel::acl {

// One grant of a capability: a full permission identifier ("core:default",
// "core:window:allow-title"), bare or with scope values added to that grant.
struct PermissionEntry {
  std::string identifier;
  Scopes scope;  // empty for a bare identifier

  friend bool operator==(const PermissionEntry&, const PermissionEntry&) = default;
};

}  // namespace arvel::acl
