#pragma once

#include <string>

#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel::acl_resolve {

// The C++ source defining `arvel::acl::generated_manifests()` and
// `arvel::acl::generated_resolved_access_list()`, which give back `manifests` and `list`. The
// source holds them as constant tables (utils/acl/access_list_tables.h) that the two functions
// hand to the builder (utils/acl/access_list_builder.h): data rather than construction code,
// so that the source compiles quickly however long the list.
[[nodiscard]] std::string write_access_list_source(const acl::Manifests& manifests,
                                                   const acl::ResolvedAccessList& list);

}  // namespace arvel::acl_resolve
