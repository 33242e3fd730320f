/*
 * Rebuilds manifests and a resolved access list from flat tables. Rows refer to strings (texts and
 * JSON), and to other rows, by index; a list is an `IndexRun` (first, count) into a shared index
 * array or table. `TableReader` turns indices into strings, parsed values, compiled globs and
 * targets, with `k_no_index` marking an absent item. `build_resolved_access_list` builds every
 * command row once, and grant rows then copy commands by index. Maps are filled with a hint at
 * their end, which costs constant time when rows come in ascending key order.
 */
#include "utils/acl/access_list_builder.h"

#include <fmt/format.h>

#include <map>
#include <utility>

#include "utils/fatal.h"

namespace arvel::acl {

namespace {

// Reads texts, values and lists out of the tables.
class TableReader {
 public:
  explicit TableReader(const AccessListTables& tables) : m_tables(tables) {}

  // Assumes `index` lies within the string table.
  [[nodiscard]] std::string_view text(std::uint32_t index) const { return m_tables.strings[index]; }

  [[nodiscard]] std::span<const std::uint32_t> run(IndexRun run) const {
    return m_tables.indices.subspan(run.first, run.count);
  }

  [[nodiscard]] std::optional<std::string> optional_text(std::uint32_t index) const {
    // A single absent index is marked by `k_no_index`.
    if (index == k_no_index) return std::nullopt;
    return std::string(text(index));
  }

  [[nodiscard]] std::vector<std::string> texts(IndexRun list) const {
    std::vector<std::string> out;
    out.reserve(list.count);
    for (const auto index : run(list)) out.emplace_back(text(index));
    return out;
  }

  [[nodiscard]] Value value(std::uint32_t index) const {
    // The parse throws nothing; a failed parse comes back as a discarded value.
    auto parsed = Value::parse(text(index), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
      fatal(fmt::format("invalid JSON value in the access list: {}", text(index)));
    }
    return parsed;
  }

  [[nodiscard]] std::vector<Value> values(IndexRun list) const {
    std::vector<Value> out;
    out.reserve(list.count);
    for (const auto index : run(list)) out.push_back(value(index));
    return out;
  }

  [[nodiscard]] std::optional<std::vector<Value>> optional_values(IndexRun list) const {
    // An absent list (`first == k_no_index`) stays distinct from a present but empty one (`count
    // == 0`).
    if (list.first == k_no_index) return std::nullopt;
    return values(list);
  }

  [[nodiscard]] std::optional<std::vector<Target>> platforms(IndexRun list) const {
    if (list.first == k_no_index) return std::nullopt;
    std::vector<Target> out;
    out.reserve(list.count);
    // Each number is cast to `Target` as stored.
    for (const auto number : run(list)) out.push_back(static_cast<Target>(number));
    return out;
  }

  [[nodiscard]] std::vector<Glob> label_patterns(IndexRun list) const {
    std::vector<Glob> out;
    out.reserve(list.count);
    for (const auto index : run(list)) {
      // A pattern that fails to compile ends the program, naming the pattern and the reason.
      auto compiled = Glob::compile(text(index));
      if (!compiled) {
        fatal(fmt::format("invalid label pattern \"{}\": {}", text(index),
                          compiled.error().message()));
      }
      out.push_back(*std::move(compiled));
    }
    return out;
  }

  [[nodiscard]] PermissionSet permission_set(const PermissionSetRow& row) const {
    return PermissionSet{.identifier = std::string(text(row.identifier)),
                         .description = std::string(text(row.description)),
                         .permissions = texts(row.permissions)};
  }

  [[nodiscard]] Permission permission(const PermissionRow& row) const {
    // `has_version` is needed because the version field has no reserved value meaning absent.
    return Permission{
        .identifier = std::string(text(row.identifier)),
        .description = optional_text(row.description),
        .version = row.has_version ? std::optional(row.version) : std::nullopt,
        .commands = Commands{.allow = texts(row.commands_allow), .deny = texts(row.commands_deny)},
        .scope = Scopes{.allow = optional_values(row.scope_allow),
                        .deny = optional_values(row.scope_deny)},
        .platforms = platforms(row.platforms)};
  }

  [[nodiscard]] ResolvedScope scope(IndexRun allow, IndexRun deny) const {
    // Both runs are read as present lists, so an absent marker is not expected here.
    return ResolvedScope{.allow = values(allow), .deny = values(deny)};
  }

 private:
  const AccessListTables& m_tables;
};

// Selects the rows a parent row owns, such as one manifest's permissions.
template <typename Row>
std::span<const Row> rows(std::span<const Row> table, IndexRun run) {
  return table.subspan(run.first, run.count);
}

// Every command row, each remote URL pattern compiled once and shared by the rows naming it, as
// the resolver shares it between the grants of one capability.
std::vector<ResolvedCommand> build_commands(const AccessListTables& tables,
                                            const TableReader& read) {
  // Keyed by the string index of the URL, so each distinct URL is compiled once; later rows copy
  // the stored context.
  std::map<std::uint32_t, ExecutionContext> remotes;
  std::vector<ResolvedCommand> commands;
  commands.reserve(tables.commands.size());
  for (const auto& row : tables.commands) {
    // A row without a remote URL runs in the local context.
    auto context = ExecutionContext::local();
    if (row.remote != k_no_index) {
      auto found = remotes.find(row.remote);
      if (found == remotes.end()) {
        found = remotes
                    .emplace(row.remote, ExecutionContext::remote(
                                             RemoteUrlPattern(std::string(read.text(row.remote)))))
                    .first;
      }
      context = found->second;
    }
    commands.push_back(ResolvedCommand{
        .context = std::move(context),
        .windows = read.label_patterns(row.windows),
        .webviews = read.label_patterns(row.webviews),
        .scope_key = row.has_scope_key ? std::optional(row.scope_key) : std::nullopt});
  }
  return commands;
}

void add_grants(CommandGrants& grants, std::span<const GrantRow> table,
                const std::vector<ResolvedCommand>& commands, const TableReader& read) {
  for (const auto& row : table) {
    std::vector<ResolvedCommand> list;
    list.reserve(row.commands.count);
    // Indices refer to `commands`, which follows the order of `tables.commands`.
    for (const auto index : read.run(row.commands)) list.push_back(commands[index]);
    grants.emplace_hint(grants.end(), read.text(row.key), std::move(list));
  }
}

}  // namespace

Manifests build_manifests(const AccessListTables& tables) {
  const TableReader read(tables);
  Manifests manifests;
  for (const auto& row : tables.manifests) {
    Manifest manifest;
    // The default set is stored in the shared `permission_sets` table and referred to by its row
    // index.
    if (row.default_permission != k_no_index) {
      manifest.default_permission =
          read.permission_set(tables.permission_sets[row.default_permission]);
    }
    // Keyed by identifier, as the manifest reader files them.
    for (const auto& permission_row : rows(tables.permissions, row.permissions)) {
      auto permission = read.permission(permission_row);
      // The name is copied before `permission` is moved, because the order in which the arguments
      // are evaluated is unspecified.
      auto name = permission.identifier;
      manifest.permissions.emplace_hint(manifest.permissions.end(), std::move(name),
                                        std::move(permission));
    }
    for (const auto& set_row : rows(tables.permission_sets, row.permission_sets)) {
      auto set = read.permission_set(set_row);
      // Same copy before the move as for permissions.
      auto name = set.identifier;
      manifest.permission_sets.emplace_hint(manifest.permission_sets.end(), std::move(name),
                                            std::move(set));
    }
    // The schema is optional and parsed from JSON only when present.
    if (row.global_scope_schema != k_no_index) {
      manifest.global_scope_schema = read.value(row.global_scope_schema);
    }
    manifests.emplace_hint(manifests.end(), read.text(row.key), std::move(manifest));
  }
  return manifests;
}

ResolvedAccessList build_resolved_access_list(const AccessListTables& tables) {
  const TableReader read(tables);
  ResolvedAccessList list;
  // Built once and shared by both the allowed and the denied grant tables.
  const auto commands = build_commands(tables, read);
  add_grants(list.allowed_commands, tables.allowed_commands, commands, read);
  add_grants(list.denied_commands, tables.denied_commands, commands, read);
  for (const auto& row : tables.command_scopes) {
    // Here `row.key` is the scope key number itself, not a string index.
    list.command_scopes.emplace_hint(list.command_scopes.end(), row.key,
                                     read.scope(row.allow, row.deny));
  }
  for (const auto& row : tables.global_scopes) {
    // Global scopes are keyed by plugin name, taken from the string table.
    list.global_scopes.emplace_hint(list.global_scopes.end(), read.text(row.plugin),
                                    read.scope(row.allow, row.deny));
  }
  // Copied as stored; nothing is derived from the tables.
  list.has_app_acl = tables.has_app_acl;
  return list;
}

}  // namespace arvel::acl
