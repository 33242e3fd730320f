#pragma once

#include <map>

#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel {

// Scope values of the grants and of the plugins, with caches of their typed forms.
class ScopeManager {
 public:
  ScopeManager() = default;
  ScopeManager(std::map<acl::ScopeKey, acl::ResolvedScope> command_scopes,
               std::map<std::string, acl::ResolvedScope> global_scopes);

  [[nodiscard]] const std::map<acl::ScopeKey, acl::ResolvedScope>& command_scopes() const {
    return m_command_scopes;
  }
  [[nodiscard]] const std::map<std::string, acl::ResolvedScope>& global_scopes() const {
    return m_global_scopes;
  }

 private:
  std::map<acl::ScopeKey, acl::ResolvedScope> m_command_scopes;
  std::map<std::string, acl::ResolvedScope> m_global_scopes;
};

// Holds the compiled-in access list for the life of the application and decides whether a
// caller may run a command.
class RuntimeAuthority {
 public:
  // Takes the manifests and the resolved list by value; cannot fail.
  RuntimeAuthority(acl::Manifests manifests, acl::ResolvedAccessList resolved);

  [[nodiscard]] const acl::Manifests& manifests() const { return m_manifests; }
  [[nodiscard]] const acl::CommandGrants& allowed_commands() const { return m_allowed_commands; }
  [[nodiscard]] const acl::CommandGrants& denied_commands() const { return m_denied_commands; }
  [[nodiscard]] const ScopeManager& scope_manager() const { return m_scope_manager; }
  [[nodiscard]] bool has_app_acl() const { return m_has_app_acl; }

 private:
  acl::Manifests m_manifests;
  acl::CommandGrants m_allowed_commands;
  acl::CommandGrants m_denied_commands;
  ScopeManager m_scope_manager;
  bool m_has_app_acl;
};

}  // namespace arvel
