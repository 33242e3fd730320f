#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "utils/acl/acl_error.h"
#include "utils/acl/capability.h"
#include "utils/acl/manifest.h"

namespace arvel::acl {

// A manifest as its data file declares it, with the key it is filed under.
struct KeyedManifest {
  std::string key;
  Manifest manifest;
};

// Reads a manifest data file:
//   {"key": "core:window",
//    "commands": ["title", ...],           each gets its "allow-" and "deny-" permission
//    "default": ["allow-title", ...],      the default set, in stored order
//    "permissions": [{"identifier", "description", "version", "commands": {"allow", "deny"},
//                     "scope": {"allow", "deny"}, "platforms"}, ...],
//    "sets": [{"identifier", "description", "permissions"}, ...],
//    "global_scope_schema": {...}}
// Only "key" is required. A name declared twice, a member not listed here or a value of the
// wrong type is an error that names the member.
[[nodiscard]] std::expected<KeyedManifest, AclError> read_manifest_file(std::string_view text);

// Reads a capability data file:
//   {"name", "description", "local", "remote": [URL patterns], "windows": [label patterns],
//    "webviews": [label patterns], "permissions": ["core:default" or
//    {"identifier", "allow": [values], "deny": [values]}], "platforms": ["macos", ...]}
// "name" and "permissions" are required; "local" defaults to true, lists to empty.
[[nodiscard]] std::expected<Capability, AclError> read_capability_file(std::string_view text);

}  // namespace arvel::acl
