#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/acl/commands.h"
#include "utils/acl/scopes.h"
#include "utils/acl/target.h"

namespace arvel::acl {

// One permission of a manifest. Every command X of a plugin has "allow-X" and "deny-X" (X in
// kebab-case), each listing X alone; a plugin may declare further permissions of its own.
struct Permission {
  std::string identifier;  // the name inside its manifest, equal to its key there
  std::optional<std::string> description;
  std::optional<std::uint64_t> version;  // positive when present
  Commands commands;
  Scopes scope;
  std::optional<std::vector<Target>> platforms;  // absent: every platform

  friend bool operator==(const Permission&, const Permission&) = default;
};

}  // namespace arvel::acl
