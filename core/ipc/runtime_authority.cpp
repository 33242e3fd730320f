/*
 * Decides whether a request may run a command and splits command text into the names dispatch
 * routes by. `resolve_access` looks up the command's grants and keeps those whose context fits the
 * request origin and whose web-view or window patterns match the caller's labels.
 * `check_command_access` turns that answer into either the split names or a refusal message, after
 * `access_list_applies` decides whether the list counts at all. `ScopeManager` holds the command
 * and global scope maps and sets up one empty typed-value cache per command scope key.
 */
#include "core/ipc/runtime_authority.h"

#include <algorithm>

namespace arvel {
namespace {

constexpr std::string_view k_plugin_prefix = "plugin:";

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [&](const Glob& g) { return g.matches(label); });
}

bool context_matches(const acl::ExecutionContext& context, const RequestOrigin& origin) {
  // A local context fits only a local origin, and a remote context fits only a remote origin whose
  // URL its pattern accepts.
  if (context.is_local()) return origin.is_local();
  return !origin.is_local() && context.remote_pattern()->test(*origin.remote_url());
}

}  // namespace

ScopeManager::ScopeManager(std::map<acl::ScopeKey, acl::ResolvedScope> command_scopes,
                           std::map<std::string, acl::ResolvedScope> global_scopes)
    : m_command_scopes(std::move(command_scopes)), m_global_scopes(std::move(global_scopes)) {
  // `try_emplace` adds one empty store per scope key, so the cache has exactly the keys of the
  // command scopes.
  for (const auto& [key, scope] : m_command_scopes) m_command_scope_cache.try_emplace(key);
}

RuntimeAuthority::RuntimeAuthority(acl::Manifests manifests, acl::ResolvedAccessList resolved)
    : m_manifests(std::move(manifests)),
      m_allowed_commands(std::move(resolved.allowed_commands)),
      m_denied_commands(std::move(resolved.denied_commands)),
      m_scope_manager(std::move(resolved.command_scopes), std::move(resolved.global_scopes)),
      m_has_app_acl(resolved.has_app_acl) {}

std::optional<std::vector<acl::ResolvedCommand>> RuntimeAuthority::resolve_access(
    std::string_view command, std::string_view window_label, std::string_view webview_label,
    const RequestOrigin& origin) const {
  const std::string key(command);
  // A denial wins: a command listed both as denied and as allowed is refused before its grants are
  // read.
  if (m_denied_commands.contains(key)) return std::nullopt;
  const auto allowed = m_allowed_commands.find(key);
  if (allowed == m_allowed_commands.end()) return std::nullopt;

  std::vector<acl::ResolvedCommand> kept;
  for (const acl::ResolvedCommand& grant : allowed->second) {
    if (!context_matches(grant.context, origin)) continue;
    // Either label list may match; a grant with both lists empty covers no caller.
    if (any_matches(grant.webviews, webview_label) || any_matches(grant.windows, window_label)) {
      kept.push_back(grant);
    }
  }
  // An empty result becomes `nullopt`, so callers only test for presence.
  if (kept.empty()) return std::nullopt;
  return kept;
}

CommandName split_command(std::string_view text) {
  // Longer than 6 bytes and starting with "plugin:", which is the prefix alone.
  if (!text.starts_with(k_plugin_prefix)) {
    return {.kind = CommandKind::app, .plugin = {}, .command = text};
  }
  const std::string_view rest = text.substr(k_plugin_prefix.size());
  // The names are views into `text`. For example, "plugin:fs|read|x" gives plugin "fs" and command
  // "read", while "plugin:fs" gives plugin "fs" and an empty command.
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos)
    return {.kind = CommandKind::plugin, .plugin = rest, .command = {}};
  const std::string_view command = rest.substr(bar + 1);
  return {.kind = CommandKind::plugin,
          .plugin = rest.substr(0, bar),
          .command = command.substr(0, command.find('|'))};
}

bool access_list_applies(std::string_view text, bool has_app_acl) {
  if (text == k_channel_fetch_command) return false;
  // Plugin commands are always checked; application commands are checked only when the application
  // has its own access list.
  return split_command(text).kind == CommandKind::plugin || has_app_acl;
}

std::string not_allowed_message(std::string_view text) {
  return "Command " + std::string(text) + " not allowed by ACL";
}

std::expected<CommandName, std::string> check_command_access(
    std::string_view text, const std::optional<std::vector<acl::ResolvedCommand>>& answer,
    bool has_app_acl) {
  // When the list does not apply, a missing answer is not a refusal.
  if (access_list_applies(text, has_app_acl) && !answer) {
    return std::unexpected(not_allowed_message(text));
  }
  return split_command(text);
}

}  // namespace arvel
