/*
 * Turns capabilities and permission manifests into a `ResolvedAccessList` for one target.
 * `resolve_access_list` sorts the capabilities, rejects duplicate names and calls
 * `resolve_capability` for each, passing one `ScopeKey` counter so that keys are unique across
 * capabilities. For each permission entry, an `Expander` walks sets depth-first and records each
 * permission reached once. The reached permissions are merged per manifest into `Group`s, which
 * become command grants per execution context or are added to a plugin's global scope. `Reached`
 * and `Group` hold pointers into `manifests`, so it must stay alive and unchanged during
 * resolution.
 */
#include "utils/acl/access_list_resolver.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "utils/acl/command_key.h"
#include "utils/acl/permission_id.h"
#include "utils/try.h"

namespace arvel::acl {

namespace {

template <typename T>
using Result = std::expected<T, AclError>;

// A permission reached from a capability entry, with the manifest it is filed in.
struct Reached {
  // Points at the map key of `manifests`, which stays valid while the map is unchanged.
  const std::string* manifest_key;
  const Permission* permission;
};

// Walks a permission entry through its sets, collecting the permissions it reaches.
class Expander {
 public:
  Expander(const Manifests& manifests, std::string_view capability)
      : m_manifests(manifests), m_capability(capability) {}

  // Expands the permission or set `id`; `referrer` is the full identifier of the set that
  // names it, empty for a capability entry.
  Result<void> expand(const PermissionId& id, std::string_view referrer) {
    // The manifest is checked first, so an unknown manifest fails even when the identifier was
    // visited.
    const auto manifest = m_manifests.find(id.manifest_key);
    if (manifest == m_manifests.end()) {
      return failure(
          fmt::format("unknown manifest \"{}\" of permission \"{}\"", id.manifest_key, id.full()),
          referrer);
    }
    // Keyed by the full identifier: this ends cycles between sets and makes a repeated reference
    // count once.
    if (!m_visited.insert(id.full()).second) return {};

    // `default` goes to the manifest's default set when one exists; otherwise it is looked up like
    // any other name.
    if (id.name == "default" && manifest->second.default_permission) {
      return expand_set(manifest->first, *manifest->second.default_permission, id.full());
    }
    // Permissions are searched before sets, so a name that is both resolves to the permission.
    if (const auto permission = manifest->second.permissions.find(id.name);
        permission != manifest->second.permissions.end()) {
      m_reached.push_back({&manifest->first, &permission->second});
      return {};
    }
    if (const auto set = manifest->second.permission_sets.find(id.name);
        set != manifest->second.permission_sets.end()) {
      return expand_set(manifest->first, set->second, id.full());
    }
    return failure(fmt::format("unknown permission \"{}\"", id.full()), referrer);
  }

  [[nodiscard]] const std::vector<Reached>& reached() const { return m_reached; }

 private:
  Result<void> expand_set(const std::string& manifest_key, const PermissionSet& set,
                          const std::string& set_id) {
    for (const auto& reference : set.permissions) {
      std::optional<PermissionId> id;
      // A reference without `:` is taken in the set's own manifest.
      if (reference.find(':') == std::string::npos) {
        id = PermissionId{manifest_key, reference};
      } else {
        id = PermissionId::parse(reference);
        if (!id) {
          return failure(fmt::format("malformed permission identifier \"{}\"", reference), set_id);
        }
      }
      // The first failure stops the walk and is returned unchanged.
      if (auto expanded = expand(*id, set_id); !expanded) return expanded;
    }
    return {};
  }

  std::unexpected<AclError> failure(std::string_view what, std::string_view referrer) const {
    // An empty referrer means the failing identifier came straight from the capability entry.
    if (referrer.empty()) {
      return std::unexpected(AclError{fmt::format("capability \"{}\": {}", m_capability, what)});
    }
    return std::unexpected(AclError{
        fmt::format("capability \"{}\": {}, referred to by \"{}\"", m_capability, what, referrer)});
  }

  const Manifests& m_manifests;
  // A view of the caller's capability name, which must outlive the expander.
  std::string_view m_capability;
  std::set<std::string> m_visited;
  std::vector<Reached> m_reached;
};

// The commands and scope values that one entry grants within one manifest.
struct Group {
  const std::string* manifest_key;
  Commands commands;
  Scopes scope;
};

// A linear search keeps first-seen order and drops repeats.
void append_unique(std::vector<std::string>& list, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  }
}

void append_values(std::optional<std::vector<Value>>& list,
                   const std::optional<std::vector<Value>>& values) {
  // An absent input leaves `list` as is, while a present empty input turns an absent `list` into a
  // present empty one.
  if (!values) return;
  if (!list) list.emplace();
  list->insert(list->end(), values->begin(), values->end());
}

bool applies_to(const std::optional<std::vector<Target>>& platforms, Target target) {
  // No platform list means every platform.
  return !platforms || std::find(platforms->begin(), platforms->end(), target) != platforms->end();
}

Result<std::vector<Glob>> compile_patterns(const std::vector<std::string>& patterns,
                                           std::string_view what, std::string_view capability) {
  std::vector<Glob> globs;
  globs.reserve(patterns.size());
  for (const auto& pattern : patterns) {
    auto glob = Glob::compile(pattern);
    if (!glob) {
      return std::unexpected(AclError{fmt::format("capability \"{}\": {} \"{}\": {}", capability,
                                                  what, pattern, glob.error().message())});
    }
    globs.push_back(*std::move(glob));
  }
  return globs;
}

// Resolves one capability into `list`, drawing scope keys from `next_scope_key`.
Result<void> resolve_capability(const Manifests& manifests, const Capability& capability,
                                Target target, ResolvedAccessList& list, ScopeKey& next_scope_key) {
  // Compiled once per capability and copied into each grant it makes.
  auto windows =
      ARVEL_TRY(compile_patterns(capability.windows, "window label pattern", capability.name));
  auto webviews =
      ARVEL_TRY(compile_patterns(capability.webviews, "web view label pattern", capability.name));
  std::vector<ExecutionContext> contexts;
  // The local context comes first, then the remote patterns in their given order.
  if (capability.local) contexts.push_back(ExecutionContext::local());
  if (capability.remote_urls) {
    for (const auto& url : *capability.remote_urls) {
      // A pattern that does not compile would match nothing at run time: refuse it here instead.
      RemoteUrlPattern pattern(url);
      if (!pattern.is_valid()) {
        return std::unexpected(AclError{fmt::format(
            "capability \"{}\": remote URL pattern \"{}\" is not a valid URL pattern",
            capability.name, url)});
      }
      contexts.push_back(ExecutionContext::remote(std::move(pattern)));
    }
  }

  for (const auto& entry : capability.permissions) {
    const auto id = PermissionId::parse(entry.identifier);
    if (!id) {
      return std::unexpected(
          AclError{fmt::format("capability \"{}\": malformed permission identifier \"{}\"",
                               capability.name, entry.identifier)});
    }
    // A fresh expander per entry resets the visited set, so two entries reaching one permission
    // each group it.
    Expander expander(manifests, capability.name);
    if (auto expanded = expander.expand(*id, ""); !expanded) {
      return std::unexpected(expanded.error());
    }

    std::vector<Group> groups;
    for (const auto& [manifest_key, permission] : expander.reached()) {
      // Platform filtering happens after expansion, so a filtered permission has still been marked
      // visited.
      if (!applies_to(permission->platforms, target)) continue;
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const Group& g) { return *g.manifest_key == *manifest_key; });
      if (group == groups.end()) {
        // A group's scope starts from the entry's own scope: an entry with allow `[A]` reaching
        // two manifests puts `[A]` in both groups.
        groups.push_back({.manifest_key = manifest_key, .commands = {}, .scope = entry.scope});
        group = std::prev(groups.end());
      }
      append_unique(group->commands.allow, permission->commands.allow);
      append_unique(group->commands.deny, permission->commands.deny);
      append_values(group->scope.allow, permission->scope.allow);
      append_values(group->scope.deny, permission->scope.deny);
    }

    for (auto& group : groups) {
      const auto resolved_scope = [&] {
        return ResolvedScope{.allow = group.scope.allow.value_or(std::vector<Value>{}),
                             .deny = group.scope.deny.value_or(std::vector<Value>{})};
      };
      // Scope-only groups go to the global scope of the manifest's plugin and take no scope key.
      if (group.commands.allow.empty() && group.commands.deny.empty()) {
        if (group.scope.empty()) continue;
        auto& global = list.global_scopes[std::string(plugin_name(*group.manifest_key))];
        auto scope = resolved_scope();
        global.allow.insert(global.allow.end(), scope.allow.begin(), scope.allow.end());
        global.deny.insert(global.deny.end(), scope.deny.begin(), scope.deny.end());
        continue;
      }
      // Without contexts no grant is made, and no scope key is used up.
      if (contexts.empty()) continue;
      std::optional<ScopeKey> scope_key;
      if (!group.scope.empty()) {
        // Pre-increment: keys start at 1, and each group with scope values gets its own key.
        scope_key = ++next_scope_key;
        list.command_scopes.emplace(*scope_key, resolved_scope());
      }
      // Allowed and denied commands share one loop and differ only in the target map.
      for (auto [commands, grants] : {std::pair{&group.commands.allow, &list.allowed_commands},
                                      std::pair{&group.commands.deny, &list.denied_commands}}) {
        for (const auto& command : *commands) {
          // Commands are keyed by manifest and command name; grants from different capabilities
          // add up under one key.
          auto& entries = (*grants)[manifest_command_key(*group.manifest_key, command)];
          for (const auto& context : contexts) {
            entries.push_back({.context = context,
                               .windows = windows,
                               .webviews = webviews,
                               .scope_key = scope_key});
          }
        }
      }
    }
  }
  return {};
}

}  // namespace

std::expected<ResolvedAccessList, AclError> resolve_access_list(
    const Manifests& manifests, std::vector<Capability> capabilities, Target target) {
  // Sorting by name in byte order makes scope-key numbering and grant order independent of input
  // order.
  std::sort(capabilities.begin(), capabilities.end(),
            [](const Capability& a, const Capability& b) { return a.name < b.name; });
  // After sorting, equal names sit side by side.
  const auto twice =
      std::adjacent_find(capabilities.begin(), capabilities.end(),
                         [](const Capability& a, const Capability& b) { return a.name == b.name; });
  if (twice != capabilities.end()) {
    return std::unexpected(
        AclError{fmt::format("capability \"{}\" is defined twice", twice->name)});
  }

  ResolvedAccessList list;
  // Set from whether the application's own manifest is present.
  list.has_app_acl = manifests.contains(std::string(k_app_manifest_key));
  ScopeKey next_scope_key = 0;
  for (const auto& capability : capabilities) {
    // Skipped capabilities use up no scope keys.
    if (!applies_to(capability.platforms, target)) continue;
    if (auto resolved = resolve_capability(manifests, capability, target, list, next_scope_key);
        !resolved) {
      // The partly filled list is dropped on failure.
      return std::unexpected(resolved.error());
    }
  }
  return list;
}

}  // namespace arvel::acl
