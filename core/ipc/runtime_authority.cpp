#include "core/ipc/runtime_authority.h"

namespace arvel {

ScopeManager::ScopeManager(std::map<acl::ScopeKey, acl::ResolvedScope> command_scopes,
                           std::map<std::string, acl::ResolvedScope> global_scopes)
    : m_command_scopes(std::move(command_scopes)), m_global_scopes(std::move(global_scopes)) {}

RuntimeAuthority::RuntimeAuthority(acl::Manifests manifests, acl::ResolvedAccessList resolved)
    : m_manifests(std::move(manifests)),
      m_allowed_commands(std::move(resolved.allowed_commands)),
      m_denied_commands(std::move(resolved.denied_commands)),
      m_scope_manager(std::move(resolved.command_scopes), std::move(resolved.global_scopes)),
      m_has_app_acl(resolved.has_app_acl) {}

}  // namespace arvel
