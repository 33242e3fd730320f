#pragma once

#include "utils/acl/access_list_tables.h"
#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel::acl {

// The manifests and the resolved access list that `tables` hold. Scope values are parsed from
// their JSON text and label patterns compiled; a label pattern that does not compile, or a value
// that does not parse, stops the program through `arvel::fatal`: the resolver wrote both from
// checked data, so either means a broken build.
[[nodiscard]] Manifests build_manifests(const AccessListTables& tables);
[[nodiscard]] ResolvedAccessList build_resolved_access_list(const AccessListTables& tables);

}  // namespace arvel::acl
