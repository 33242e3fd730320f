#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace arvel::acl {

// An application's manifests and resolved access list as constant data: the form in which
// arvel_acl_resolve writes them into the program, turned back into the model by
// `build_manifests` and `build_resolved_access_list` (access_list_builder.h).
//
// Every text is an entry of `AccessListTables::strings`: names, descriptions, label patterns,
// remote URL patterns, and scope values as compact JSON text. A list is a run of
// `AccessListTables::indices`, whose entries are positions in `strings`, positions of rows, or
// platform numbers, as the field says. Rows refer to each other by position.

// Marks an absent optional text or value.
inline constexpr std::uint32_t k_no_index = 0xffffffff;

// `count` entries of a table from `first`; `first == k_no_index` marks an absent optional list.
struct IndexRun {
  std::uint32_t first;
  std::uint32_t count;
};

inline constexpr IndexRun k_absent_run{k_no_index, 0};

struct PermissionSetRow {
  std::uint32_t identifier;   // string
  std::uint32_t description;  // string
  IndexRun permissions;       // indices: strings
};

struct PermissionRow {
  std::uint32_t identifier;   // string
  std::uint32_t description;  // string, or k_no_index
  bool has_version;
  std::uint64_t version;
  IndexRun commands_allow;  // indices: strings
  IndexRun commands_deny;   // indices: strings
  IndexRun scope_allow;     // indices: strings of JSON text; may be absent
  IndexRun scope_deny;      // indices: strings of JSON text; may be absent
  IndexRun platforms;       // indices: `Target` numbers; may be absent
};

struct ManifestRow {
  std::uint32_t key;                  // string
  std::uint32_t default_permission;   // row of permission_sets, or k_no_index
  IndexRun permissions;               // rows of permissions, in byte order of identifiers
  IndexRun permission_sets;           // rows of permission_sets, in byte order of identifiers
  std::uint32_t global_scope_schema;  // string of JSON text, or k_no_index
};

// One `ResolvedCommand`.
struct CommandRow {
  std::uint32_t remote;  // string of the remote URL pattern, or k_no_index for local content
  IndexRun windows;      // indices: strings of label patterns
  IndexRun webviews;     // indices: strings of label patterns
  bool has_scope_key;
  std::uint64_t scope_key;
};

// The grants of one command key.
struct GrantRow {
  std::uint32_t key;  // string
  IndexRun commands;  // indices: rows of commands
};

struct CommandScopeRow {
  std::uint64_t key;
  IndexRun allow;  // indices: strings of JSON text
  IndexRun deny;   // indices: strings of JSON text
};

struct GlobalScopeRow {
  std::uint32_t plugin;  // string
  IndexRun allow;        // indices: strings of JSON text
  IndexRun deny;         // indices: strings of JSON text
};

// Map-like tables are in the byte order of their keys, so that building the maps only appends.
struct AccessListTables {
  std::span<const std::string_view> strings;
  std::span<const std::uint32_t> indices;
  std::span<const PermissionSetRow> permission_sets;
  std::span<const PermissionRow> permissions;
  std::span<const ManifestRow> manifests;
  std::span<const CommandRow> commands;
  std::span<const GrantRow> allowed_commands;
  std::span<const GrantRow> denied_commands;
  std::span<const CommandScopeRow> command_scopes;
  std::span<const GlobalScopeRow> global_scopes;
  bool has_app_acl;
};

}  // namespace arvel::acl
