#pragma once

#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel::acl {

// Defined by the source file that the access-list resolver writes for an application at build
// time (`arvel_add_access_list` in cmake/ArvelAcl.cmake): the manifests it was given and the
// resolution of its capabilities, held there as constant tables and built from them on each call
// (access_list_builder.h). A label pattern that fails to compile stops the program; the resolver
// has already compiled each one.
[[nodiscard]] Manifests generated_manifests();
[[nodiscard]] ResolvedAccessList generated_resolved_access_list();

}  // namespace arvel::acl
