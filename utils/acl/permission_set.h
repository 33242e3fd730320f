#pragma once

#include <string>
#include <vector>

namespace arvel::acl {

// A named group of permissions. A reference names a permission or set of the same manifest by
// its short name ("allow-version"), or any permission or set by its full identifier
// ("core:path:default").
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;

  friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

}  // namespace arvel::acl
