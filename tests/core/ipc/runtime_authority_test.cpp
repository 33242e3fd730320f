/*
 * Tests RuntimeAuthority, built from an empty manifest set and the resolved access list below,
 * together with split_command and check_command_access. resolve_access takes a command, a window
 * label, a web view label and a request origin, and returns the matching grants or nothing. The
 * kept helper reduces that answer to scope keys, so tests can assert which grants matched and in
 * what order. check_command_access turns a resolve_access answer into either the parsed command
 * name or the ACL refusal text.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/ipc/runtime_authority.h"

namespace arvel {
namespace {

using acl::ExecutionContext;
using acl::RemoteUrlPattern;
using acl::ResolvedCommand;

// Compiles each pattern in the given order. value() is taken directly, so each pattern here must
// compile.
std::vector<Glob> globs(std::initializer_list<const char*> patterns) {
  std::vector<Glob> out;
  for (const char* p : patterns) out.push_back(Glob::compile(p).value());
  return out;
}

RequestOrigin local() {
  return RequestOrigin::local();
}
// The literal must be an absolute URL that parses.
RequestOrigin remote(const char* url) {
  return RequestOrigin::remote(Url::parse(url).value());
}

// A small access list: a local grant for the "main" window, a remote grant, a key with several
// grants, and a key that is both allowed and denied.
class RuntimeAuthorityTest : public testing::Test {
 protected:
  // The plugin:fs|read grants are stored with scope keys 1 to 4 in that order, which the order
  // test relies on. The key-3 grant has no window patterns and matches only through web views.
  // plugin:window|close is allowed for every window but also has a deny entry. Command scopes
  // exist only for keys 1 and 7.
  static acl::ResolvedAccessList access_list() {
    acl::ResolvedAccessList list;
    list.allowed_commands["plugin:window|theme"] = {{.context = ExecutionContext::local(),
                                                     .windows = globs({"main"}),
                                                     .webviews = {},
                                                     .scope_key = std::nullopt}};
    list.allowed_commands["plugin:net|fetch"] = {
        {.context = ExecutionContext::remote(RemoteUrlPattern("https://*.example.com")),
         .windows = globs({"main"}),
         .webviews = {},
         .scope_key = std::nullopt}};
    list.allowed_commands["plugin:fs|read"] = {
        {.context = ExecutionContext::local(),
         .windows = globs({"main"}),
         .webviews = {},
         .scope_key = 1},
        {.context = ExecutionContext::remote(RemoteUrlPattern("https://a.com/*")),
         .windows = globs({"*"}),
         .webviews = {},
         .scope_key = 2},
        {.context = ExecutionContext::local(),
         .windows = {},
         .webviews = globs({"panel-?"}),
         .scope_key = 3},
        {.context = ExecutionContext::local(),
         .windows = globs({"m*"}),
         .webviews = {},
         .scope_key = 4}};
    list.allowed_commands["plugin:window|close"] = {{.context = ExecutionContext::local(),
                                                     .windows = globs({"*"}),
                                                     .webviews = {},
                                                     .scope_key = std::nullopt}};
    list.denied_commands["plugin:window|close"] = {{.context = ExecutionContext::local(),
                                                    .windows = globs({"nobody"}),
                                                    .webviews = {},
                                                    .scope_key = std::nullopt}};
    list.command_scopes[1] = {.allow = {"$HOME/*"}, .deny = {}};
    list.command_scopes[7] = {.allow = {}, .deny = {"/etc/*"}};
    list.global_scopes["fs"] = {.allow = {"$APP/*"}, .deny = {}};
    return list;
  }

  // The scope keys of the grants that `resolve_access` keeps, or nothing.
  std::optional<std::vector<std::optional<acl::ScopeKey>>> kept(std::string_view command,
                                                                std::string_view window,
                                                                std::string_view webview,
                                                                const RequestOrigin& origin) const {
    // Returns nullopt when access is refused, otherwise each kept grant's scope key in answer
    // order.
    const auto answer = m_authority.resolve_access(command, window, webview, origin);
    if (!answer) return std::nullopt;
    std::vector<std::optional<acl::ScopeKey>> keys;
    for (const ResolvedCommand& grant : *answer) keys.push_back(grant.scope_key);
    return keys;
  }

  // Built once per test from the fixed list, so tests share no state.
  RuntimeAuthority m_authority{acl::Manifests{}, access_list()};
};

TEST_F(RuntimeAuthorityTest, LocalGrantCoversOnlyItsWindowFromLocalContent) {
  const auto answer = m_authority.resolve_access("plugin:window|theme", "main", "main", local());
  ASSERT_TRUE(answer.has_value());
  // With one matching grant, the answer equals the stored grant list for the key.
  EXPECT_EQ(*answer, m_authority.allowed_commands().at("plugin:window|theme"));

  // Other windows (the label glob is exact and case-sensitive), remote pages in "main" (the
  // development server among them), and unknown keys are refused.
  EXPECT_FALSE(kept("plugin:window|theme", "main2", "main2", local()));
  EXPECT_FALSE(kept("plugin:window|theme", "Main", "Main", local()));
  // A development server page is remote, and a local grant does not cover it even in main.
  EXPECT_FALSE(kept("plugin:window|theme", "main", "main", remote("http://localhost:1420/")));
  EXPECT_FALSE(kept("plugin:window|theme", "main", "main", remote("https://example.com/")));
  EXPECT_FALSE(kept("plugin:window|set_title", "main", "main", local()));
  // Keys are looked up exactly, so a trailing |x names an unknown command.
  EXPECT_FALSE(kept("plugin:window|theme|x", "main", "main", local()));
}

TEST_F(RuntimeAuthorityTest, RemoteGrantNeedsRemoteOriginMatchingItsPattern) {
  EXPECT_TRUE(kept("plugin:net|fetch", "main", "main", remote("https://api.example.com/v1")));
  EXPECT_FALSE(kept("plugin:net|fetch", "main", "main", remote("https://example.org/")));
  EXPECT_FALSE(kept("plugin:net|fetch", "main", "main", local()));
  // The origin matches the pattern, but the window "other" does not match main.
  EXPECT_FALSE(kept("plugin:net|fetch", "other", "other", remote("https://api.example.com/")));
}

TEST_F(RuntimeAuthorityTest, KeepsEveryMatchingGrantInStoredOrder) {
  using Keys = std::vector<std::optional<acl::ScopeKey>>;
  // Window patterns "main" and "m*" both match.
  EXPECT_EQ(kept("plugin:fs|read", "main", "main", local()), (Keys{1, 4}));
  // A web view pattern admits a caller whose window matches nothing.
  EXPECT_EQ(kept("plugin:fs|read", "tools", "panel-1", local()), (Keys{3}));
  // Window main matches keys 1 and 4, and web view panel-1 matches key 3. The answer keeps stored
  // order 1, 3, 4 rather than grouping by how each grant matched.
  EXPECT_EQ(kept("plugin:fs|read", "main", "panel-1", local()), (Keys{1, 3, 4}));
  // Only key 2 is remote, and its window pattern * admits tools.
  EXPECT_EQ(kept("plugin:fs|read", "tools", "panel-1", remote("https://a.com/x")), (Keys{2}));
  // ? matches exactly one character, so panel-10 matches no web view pattern.
  EXPECT_FALSE(kept("plugin:fs|read", "tools", "panel-10", local()));
}

TEST_F(RuntimeAuthorityTest, DeniedKeyIsRefusedForEveryCaller) {
  // The deny grant names only the window nobody, yet main is refused too.
  EXPECT_FALSE(kept("plugin:window|close", "main", "main", local()));
  EXPECT_FALSE(kept("plugin:window|close", "nobody", "nobody", local()));
  EXPECT_FALSE(kept("plugin:window|close", "main", "main", remote("https://a.com/")));
}

TEST_F(RuntimeAuthorityTest, ScopeManagerHasOneEmptyCacheStorePerCommandScope) {
  const ScopeManager& scopes = m_authority.scope_manager();
  // Both configured command scopes, keys 1 and 7, are present.
  EXPECT_EQ(scopes.command_scopes().size(), 2u);
  EXPECT_EQ(scopes.global_scopes().at("fs").allow, std::vector<acl::Value>{"$APP/*"});
  ASSERT_EQ(scopes.command_scope_cache().size(), 2u);
  // Each command scope key gets its own cache store, created empty.
  EXPECT_TRUE(scopes.command_scope_cache().at(1).empty());
  EXPECT_TRUE(scopes.command_scope_cache().at(7).empty());
  // The global cache starts empty even though fs has a global scope.
  EXPECT_TRUE(scopes.global_scope_cache().empty());
}

struct SplitCase {
  std::string text;
  CommandKind kind;
  std::string plugin;
  std::string command;
};

class SplitCommand : public testing::TestWithParam<SplitCase> {};

// Only the exact, case-sensitive prefix plugin: makes a plugin command. The plugin name runs to
// the first bar, the command runs to the next bar, and text after a second bar is dropped. Without
// the prefix, the whole text is the application command.
TEST_P(SplitCommand, SplitsAtTheFirstBarAndIgnoresAfterASecond) {
  const SplitCase& c = GetParam();
  const CommandName name = split_command(c.text);
  EXPECT_EQ(name.kind, c.kind) << c.text;
  EXPECT_EQ(name.plugin, c.plugin) << c.text;
  EXPECT_EQ(name.command, c.command) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommand,
    testing::Values(SplitCase{"plugin:window|title", CommandKind::plugin, "window", "title"},
                    SplitCase{"plugin:", CommandKind::plugin, "", ""},
                    SplitCase{"plugin:window", CommandKind::plugin, "window", ""},
                    SplitCase{"plugin:|x", CommandKind::plugin, "", "x"},
                    SplitCase{"plugin:a|b|c", CommandKind::plugin, "a", "b"},
                    SplitCase{"plugin", CommandKind::app, "", "plugin"},
                    SplitCase{"Plugin:a|b", CommandKind::app, "", "Plugin:a|b"},
                    SplitCase{"greet", CommandKind::app, "", "greet"},
                    SplitCase{"", CommandKind::app, "", ""}));

TEST_F(RuntimeAuthorityTest, CheckRefusesUngrantedPluginCommandsWithTheAclText) {
  struct Case {
    std::string text;
    std::string window;
    RequestOrigin origin;
    // Tells check_command_access whether application commands are subject to the ACL.
    bool has_app_acl;
    std::optional<std::string> refusal;  // nothing: the request goes on to dispatch
  };
  // A plugin command with no matching grant gets the same refusal text, even a malformed name like
  // plugin:. Only the exact text plugin:__ARVEL_CHANNEL__|fetch is exempt, for any window or
  // origin. Its |fetch|x form is refused although split_command gives it the same plugin and
  // command. Application commands pass unchecked unless has_app_acl is set.
  const std::vector<Case> cases = {
      {"plugin:window|theme", "main", local(), false, std::nullopt},
      {"plugin:window|theme", "main2", local(), false,
       "Command plugin:window|theme not allowed by ACL"},
      {"plugin:window|theme", "Main", local(), false,
       "Command plugin:window|theme not allowed by ACL"},
      {"plugin:window|theme", "main", remote("http://localhost:1420/"), false,
       "Command plugin:window|theme not allowed by ACL"},
      {"plugin:window|set_title", "main", local(), false,
       "Command plugin:window|set_title not allowed by ACL"},
      // Refused here even though no such plugin or command exists.
      {"plugin:", "main", local(), false, "Command plugin: not allowed by ACL"},
      {"plugin:window", "main", local(), false, "Command plugin:window not allowed by ACL"},
      // The channel fetch is exempt; anything longer is an ordinary plugin command.
      {"plugin:__ARVEL_CHANNEL__|fetch", "other", remote("https://x.org/"), false, std::nullopt},
      {"plugin:__ARVEL_CHANNEL__|fetch|x", "main", local(), false,
       "Command plugin:__ARVEL_CHANNEL__|fetch|x not allowed by ACL"},
      {"plugin:__ARVEL_CHANNEL__|fetch2", "main", local(), false,
       "Command plugin:__ARVEL_CHANNEL__|fetch2 not allowed by ACL"},
      // Application commands are checked only when the application has its own access list.
      {"greet", "other", remote("https://x.org/"), false, std::nullopt},
      {"greet", "main", local(), true, "Command greet not allowed by ACL"},
      {"plugin:window|close", "main", local(), false,
       "Command plugin:window|close not allowed by ACL"},
  };
  for (const Case& c : cases) {
    // The window label is used as the web view label too, matching single-web-view windows.
    const auto answer = m_authority.resolve_access(c.text, c.window, c.window, c.origin);
    const auto checked = check_command_access(c.text, answer, c.has_app_acl);
    if (c.refusal) {
      ASSERT_FALSE(checked.has_value()) << c.text << " from " << c.window;
      EXPECT_EQ(checked.error(), *c.refusal);
    } else {
      ASSERT_TRUE(checked.has_value()) << c.text << ": " << checked.error();
      // On success the result carries the same kind split_command assigns.
      EXPECT_EQ(checked->kind, split_command(c.text).kind);
    }
  }
}

}  // namespace
}  // namespace arvel
