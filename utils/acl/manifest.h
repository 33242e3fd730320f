#pragma once

#include <map>
#include <optional>
#include <string>

#include "utils/acl/permission.h"
#include "utils/acl/permission_set.h"
#include "utils/acl/value.h"

namespace arvel::acl {

// The permissions one plugin files under its manifest key. Maps are in byte order of names.
struct Manifest {
  std::optional<PermissionSet> default_permission;  // identifier "default"
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<Value> global_scope_schema;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// Manifest key ("core", "core:window", "log") to manifest, in byte order of keys.
using Manifests = std::map<std::string, Manifest>;

}  // namespace arvel::acl
