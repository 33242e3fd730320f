#pragma once

#include <string>

#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel::acl_resolve {

// The C++ source defining `arvel::acl::generated_manifests()` and
// `arvel::acl::generated_resolved_access_list()`, which rebuild `manifests` and `list` as literal
// data: each manifest's permissions inserted in byte order of names, manifests in byte order of
// keys, then the grants in byte order of command keys.
[[nodiscard]] std::string write_access_list_source(const acl::Manifests& manifests,
                                                   const acl::ResolvedAccessList& list);

}  // namespace arvel::acl_resolve
