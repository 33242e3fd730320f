#pragma once

#include <expected>
#include <vector>

#include "utils/acl/acl_error.h"
#include "utils/acl/capability.h"
#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"
#include "utils/acl/target.h"

namespace arvel::acl {

// Resolves what `capabilities` grant against `manifests`, for `target`. Capabilities are taken in
// byte order of their names; one limited to other platforms grants nothing, and so does a
// permission limited to other platforms.
//
// Each permission entry is expanded through its sets (a permission or set reached twice counts
// once); the permissions reached are grouped by manifest in the order first reached. A group
// whose permissions name commands gives one grant per command and execution context (local
// first, then each remote pattern), with the capability's label patterns and, when the entry or
// its permissions carry scope values, a new scope key. A group without commands adds its scope
// values to the global scope of its plugin.
//
// Fails on two capabilities of one name, an unknown manifest or permission, a malformed
// permission identifier and a label pattern that does not compile.
[[nodiscard]] std::expected<ResolvedAccessList, AclError> resolve_access_list(
    const Manifests& manifests, std::vector<Capability> capabilities, Target target);

}  // namespace arvel::acl
