#pragma once

#include <map>
#include <string>
#include <vector>

#include "utils/acl/resolved_command.h"
#include "utils/acl/resolved_scope.h"

namespace arvel::acl {

// Command key to its grants, in byte order of keys.
using CommandGrants = std::map<std::string, std::vector<ResolvedCommand>>;

// What the capabilities of an application grant, ready for the runtime check.
struct ResolvedAccessList {
  CommandGrants allowed_commands;  // every list non-empty
  CommandGrants denied_commands;
  std::map<ScopeKey, ResolvedScope> command_scopes;
  std::map<std::string, ResolvedScope> global_scopes;  // by plugin name
  // Whether the application's own commands (no "plugin:" prefix) are checked: true when the
  // application files a manifest of its own.
  bool has_app_acl = false;

  friend bool operator==(const ResolvedAccessList&, const ResolvedAccessList&) = default;
};

}  // namespace arvel::acl
