#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "utils/acl/execution_context.h"
#include "utils/glob.h"

namespace arvel::acl {

// Key of a grant's scope values in `ResolvedAccessList::command_scopes`.
using ScopeKey = std::uint64_t;

// One grant of one command. A caller matches when its origin fits the context and its web view
// label matches one of `webviews` or its window label one of `windows`.
struct ResolvedCommand {
  ExecutionContext context;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  std::optional<ScopeKey> scope_key;

  friend bool operator==(const ResolvedCommand&, const ResolvedCommand&) = default;
};

}  // namespace arvel::acl
