#include "tools/acl_resolve/source_writer.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/acl_resolve/table_writer.h"

namespace arvel::acl_resolve {

namespace {

using acl::Value;

// Turns the model into rows of the tables in access_list_tables.h.
class AccessListEncoder {
 public:
  void add_manifests(const acl::Manifests& manifests) {
    for (const auto& [key, manifest] : manifests) {
      // The permissions and the sets of one manifest are consecutive rows.
      const acl::IndexRun permissions{m_permissions.size(),
                                      static_cast<std::uint32_t>(manifest.permissions.size())};
      for (const auto& [name, permission] : manifest.permissions) add_permission(permission);
      const acl::IndexRun sets{m_permission_sets.size(),
                               static_cast<std::uint32_t>(manifest.permission_sets.size())};
      for (const auto& [name, set] : manifest.permission_sets) add_permission_set(set);
      const auto default_permission = manifest.default_permission
                                          ? add_permission_set(*manifest.default_permission)
                                          : acl::k_no_index;
      const auto schema =
          manifest.global_scope_schema ? json(*manifest.global_scope_schema) : acl::k_no_index;
      m_manifests.add(fmt::format("{}, {}, {}, {}, {}", m_tables.string(key),
                                  index_text(default_permission), run_text(permissions),
                                  run_text(sets), index_text(schema)));
    }
  }

  void add_access_list(const acl::ResolvedAccessList& list) {
    add_grants(m_allowed_commands, list.allowed_commands);
    add_grants(m_denied_commands, list.denied_commands);
    for (const auto& [key, scope] : list.command_scopes) {
      m_command_scopes.add(fmt::format("{}ULL, {}, {}", key, run_text(values(scope.allow)),
                                       run_text(values(scope.deny))));
    }
    for (const auto& [plugin, scope] : list.global_scopes) {
      m_global_scopes.add(fmt::format("{}, {}, {}", m_tables.string(plugin),
                                      run_text(values(scope.allow)), run_text(values(scope.deny))));
    }
    m_has_app_acl = list.has_app_acl;
  }

  // The tables and the `k_tables` that gathers them.
  [[nodiscard]] std::string source() const {
    std::string out;
    for (const auto& table :
         {m_tables.strings_source(), m_tables.indices_source(), m_permission_sets.source(),
          m_permissions.source(), m_manifests.source(), m_commands.source(),
          m_allowed_commands.source(), m_denied_commands.source(), m_command_scopes.source(),
          m_global_scopes.source()}) {
      if (!table.empty()) out += table + "\n";
    }
    out += fmt::format(
        "constexpr AccessListTables k_tables{{\n"
        "    .strings = {},\n    .indices = {},\n    .permission_sets = {},\n"
        "    .permissions = {},\n    .manifests = {},\n    .commands = {},\n"
        "    .allowed_commands = {},\n    .denied_commands = {},\n    .command_scopes = {},\n"
        "    .global_scopes = {},\n    .has_app_acl = {},\n}};\n",
        m_tables.has_strings() ? "k_strings" : "{}", m_tables.has_indices() ? "k_indices" : "{}",
        m_permission_sets.span(), m_permissions.span(), m_manifests.span(), m_commands.span(),
        m_allowed_commands.span(), m_denied_commands.span(), m_command_scopes.span(),
        m_global_scopes.span(), m_has_app_acl);
    return out;
  }

 private:
  // A value as compact JSON text: parsing it gives the value back with its exact number types,
  // since the value itself was read from JSON text (so its strings are valid UTF-8 and its
  // numbers finite).
  std::uint32_t json(const Value& value) { return m_tables.string(value.dump()); }

  acl::IndexRun texts(const std::vector<std::string>& items) {
    std::vector<std::uint32_t> positions;
    positions.reserve(items.size());
    for (const auto& item : items) positions.push_back(m_tables.string(item));
    return m_tables.run(positions);
  }

  acl::IndexRun values(const std::vector<Value>& items) {
    std::vector<std::uint32_t> positions;
    positions.reserve(items.size());
    for (const auto& item : items) positions.push_back(json(item));
    return m_tables.run(positions);
  }

  acl::IndexRun optional_values(const std::optional<std::vector<Value>>& items) {
    return items ? values(*items) : acl::k_absent_run;
  }

  acl::IndexRun platforms(const std::optional<std::vector<acl::Target>>& targets) {
    if (!targets) return acl::k_absent_run;
    std::vector<std::uint32_t> numbers;
    for (const auto target : *targets) numbers.push_back(static_cast<std::uint32_t>(target));
    return m_tables.run(numbers);
  }

  std::uint32_t add_permission_set(const acl::PermissionSet& set) {
    return m_permission_sets.add(fmt::format("{}, {}, {}", m_tables.string(set.identifier),
                                             m_tables.string(set.description),
                                             run_text(texts(set.permissions))));
  }

  void add_permission(const acl::Permission& p) {
    m_permissions.add(
        fmt::format("{}, {}, {}, {}ULL, {}, {}, {}, {}, {}", m_tables.string(p.identifier),
                    index_text(m_tables.optional_string(p.description)), p.version.has_value(),
                    p.version.value_or(0), run_text(texts(p.commands.allow)),
                    run_text(texts(p.commands.deny)), run_text(optional_values(p.scope.allow)),
                    run_text(optional_values(p.scope.deny)), run_text(platforms(p.platforms))));
  }

  // Equal grants, frequent when one capability grants many commands, share one row.
  std::uint32_t add_command(const acl::ResolvedCommand& command) {
    const auto* remote = command.context.remote_pattern();
    const auto label_patterns = [&](const std::vector<Glob>& globs) {
      std::vector<std::uint32_t> positions;
      for (const auto& glob : globs) positions.push_back(m_tables.string(glob.as_str()));
      return m_tables.run(positions);
    };
    return m_commands.add_shared(fmt::format(
        "{}, {}, {}, {}, {}ULL",
        index_text(remote == nullptr ? acl::k_no_index : m_tables.string(remote->source())),
        run_text(label_patterns(command.windows)), run_text(label_patterns(command.webviews)),
        command.scope_key.has_value(), command.scope_key.value_or(0)));
  }

  void add_grants(RowTable& table, const acl::CommandGrants& grants) {
    for (const auto& [key, commands] : grants) {
      std::vector<std::uint32_t> rows;
      for (const auto& command : commands) rows.push_back(add_command(command));
      table.add(fmt::format("{}, {}", m_tables.string(key), run_text(m_tables.run(rows))));
    }
  }

  TableWriter m_tables;
  RowTable m_permission_sets{"PermissionSetRow", "k_permission_sets",
                             "identifier, description, permissions"};
  RowTable m_permissions{
      "PermissionRow", "k_permissions",
      "identifier, description, has_version, version, commands_allow, commands_deny,\n"
      "// scope_allow, scope_deny, platforms"};
  RowTable m_manifests{"ManifestRow", "k_manifests",
                       "key, default_permission, permissions, permission_sets, "
                       "global_scope_schema"};
  RowTable m_commands{"CommandRow", "k_commands",
                      "remote, windows, webviews, has_scope_key, scope_key"};
  RowTable m_allowed_commands{"GrantRow", "k_allowed_commands", "key, commands"};
  RowTable m_denied_commands{"GrantRow", "k_denied_commands", "key, commands"};
  RowTable m_command_scopes{"CommandScopeRow", "k_command_scopes", "key, allow, deny"};
  RowTable m_global_scopes{"GlobalScopeRow", "k_global_scopes", "plugin, allow, deny"};
  bool m_has_app_acl = false;
};

constexpr std::string_view k_prologue =
    R"(// Generated by arvel_acl_resolve from manifest and capability files; do not edit.
#include "utils/acl/generated_access_list.h"

#include <cstdint>
#include <string_view>

#include "utils/acl/access_list_builder.h"
#include "utils/acl/access_list_tables.h"

namespace arvel::acl {

namespace {

using namespace std::string_view_literals;

)";

constexpr std::string_view k_epilogue = R"(
}  // namespace

Manifests generated_manifests() { return build_manifests(k_tables); }

ResolvedAccessList generated_resolved_access_list() { return build_resolved_access_list(k_tables); }

}  // namespace arvel::acl
)";

}  // namespace

std::string write_access_list_source(const acl::Manifests& manifests,
                                     const acl::ResolvedAccessList& list) {
  AccessListEncoder encoder;
  encoder.add_manifests(manifests);
  encoder.add_access_list(list);
  std::string out(k_prologue);
  out += encoder.source();
  out += k_epilogue;
  return out;
}

}  // namespace arvel::acl_resolve
