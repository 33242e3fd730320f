#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/ipc/request_origin.h"
#include "utils/acl/manifest.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel {

// The typed forms of one set of scope values, one per type, made when a command first asks.
using TypedValueStore = std::map<std::type_index, std::shared_ptr<void>>;

// Scope values of the grants and of the plugins, with caches of their typed forms.
class ScopeManager {
 public:
  ScopeManager() = default;
  // Creates one empty cache store for each command scope key and an empty global cache.
  ScopeManager(std::map<acl::ScopeKey, acl::ResolvedScope> command_scopes,
               std::map<std::string, acl::ResolvedScope> global_scopes);

  [[nodiscard]] const std::map<acl::ScopeKey, acl::ResolvedScope>& command_scopes() const {
    return m_command_scopes;
  }
  [[nodiscard]] const std::map<std::string, acl::ResolvedScope>& global_scopes() const {
    return m_global_scopes;
  }
  [[nodiscard]] const std::map<acl::ScopeKey, TypedValueStore>& command_scope_cache() const {
    return m_command_scope_cache;
  }
  [[nodiscard]] const TypedValueStore& global_scope_cache() const { return m_global_scope_cache; }

 private:
  std::map<acl::ScopeKey, acl::ResolvedScope> m_command_scopes;
  std::map<std::string, acl::ResolvedScope> m_global_scopes;
  std::map<acl::ScopeKey, TypedValueStore> m_command_scope_cache;
  TypedValueStore m_global_scope_cache;
};

// Holds the compiled-in access list for the life of the application and decides whether a
// caller may run a command. The application manager keeps it behind the authority lock, which is
// taken before the lock of the window that hosts the calling web view.
class RuntimeAuthority {
 public:
  // Takes the manifests and the resolved list by value; cannot fail.
  RuntimeAuthority(acl::Manifests manifests, acl::ResolvedAccessList resolved);

  [[nodiscard]] const acl::Manifests& manifests() const { return m_manifests; }
  [[nodiscard]] const acl::CommandGrants& allowed_commands() const { return m_allowed_commands; }
  [[nodiscard]] const acl::CommandGrants& denied_commands() const { return m_denied_commands; }
  [[nodiscard]] const ScopeManager& scope_manager() const { return m_scope_manager; }
  [[nodiscard]] bool has_app_acl() const { return m_has_app_acl; }

  // The grants of `command` (the full command text) that cover a caller in the given window and
  // web view, from the given origin, as copies in stored order; nothing when the command is
  // denied, has no grant, or no grant covers the caller.
  [[nodiscard]] std::optional<std::vector<acl::ResolvedCommand>> resolve_access(
      std::string_view command, std::string_view window_label, std::string_view webview_label,
      const RequestOrigin& origin) const;

 private:
  acl::Manifests m_manifests;
  acl::CommandGrants m_allowed_commands;
  acl::CommandGrants m_denied_commands;
  ScopeManager m_scope_manager;
  bool m_has_app_acl;
};

// The command text that fetches channel data; it is never checked against the access list.
inline constexpr std::string_view k_channel_fetch_command = "plugin:__ARVEL_CHANNEL__|fetch";

enum class CommandKind { plugin, app };

// A command text split into the names dispatch routes by.
struct CommandName {
  CommandKind kind;
  std::string_view plugin;   // empty for an application command
  std::string_view command;  // the whole text for an application command
};

// "plugin:" + plugin + "|" + command is a plugin command (no bar: empty command name; text after
// a second bar is ignored); any other text is an application command.
[[nodiscard]] CommandName split_command(std::string_view text);

// Whether the access list is consulted for `text`: always for plugin commands, for application
// commands only when the application files its own access list, never for the channel fetch.
[[nodiscard]] bool access_list_applies(std::string_view text, bool has_app_acl);

// "Command " + text + " not allowed by ACL".
[[nodiscard]] std::string not_allowed_message(std::string_view text);

// The access decision of one request, given what `resolve_access` answered: the split names
// when the request goes on to dispatch, the refusal text when it is refused.
[[nodiscard]] std::expected<CommandName, std::string> check_command_access(
    std::string_view text, const std::optional<std::vector<acl::ResolvedCommand>>& answer,
    bool has_app_acl);

}  // namespace arvel
