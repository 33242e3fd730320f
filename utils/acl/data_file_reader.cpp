/*
 * Turns manifest and capability data files from JSON text into the model and rejects an unknown
 * member, a wrong type or a clashing name with a message that names the member by its path. Each
 * reader parses the text once and checks the top-level object against the members it accepts. It
 * then reads each member with small typed helpers, which build paths such as
 * "permissions[2].commands.allow" for their messages. In a manifest, one NameRegistry is shared by
 * the permissions made from commands, the declared permissions and the sets, so all three draw on
 * a single namespace. A failure comes back as an AclError that holds the path and the reason.
 */
#include "utils/acl/data_file_reader.h"

#include <fmt/format.h>

#include <initializer_list>
#include <set>

#include "utils/acl/permission_id.h"
#include "utils/try.h"

namespace arvel::acl {

namespace {

using Json = nlohmann::json;

template <typename T>
using Result = std::expected<T, AclError>;

// Every message has the form "<path>: <what>", for example "sets[0].identifier: must not be
// empty".
std::unexpected<AclError> fail(std::string_view path, std::string_view what) {
  return std::unexpected(AclError{fmt::format("{}: {}", path, what)});
}

// The message names the JSON type found, for example "local: expected a boolean, found string".
std::unexpected<AclError> wrong_type(std::string_view path, std::string_view wanted,
                                     const Json& found) {
  return fail(path, fmt::format("expected {}, found {}", wanted, found.type_name()));
}

// An empty path stands for the document root, so a top-level member gets no leading dot: ("",
// "key") gives "key", and ("scope", "allow") gives "scope.allow".
std::string join_path(std::string_view path, std::string_view member) {
  return path.empty() ? std::string(member) : fmt::format("{}.{}", path, member);
}

// ("commands", 2) gives "commands[2]", the path of the third element.
std::string index_path(std::string_view path, std::size_t index) {
  return fmt::format("{}[{}]", path, index);
}

// Turns the parser's exception into an error value, so the readers report every failure through
// Result. The message carries no path because no member has been reached yet.
Result<Json> parse_json(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {  // a syntax error or a number out of range
    return std::unexpected(AclError{fmt::format("not valid JSON: {}", error.what())});
  }
}

// Checks that `value` is an object whose members are all among `known`; `path` names it in
// messages ("" for the document itself).
Result<void> check_object(const Json& value, std::string_view path,
                          std::initializer_list<std::string_view> known) {
  // An empty path is reported as "document", so a top-level message still names what was checked.
  if (!value.is_object()) return wrong_type(path.empty() ? "document" : path, "an object", value);
  for (const auto& [name, member] : value.items()) {
    bool listed = false;
    for (const auto candidate : known) listed = listed || candidate == name;
    // The message lists every accepted member in the order given, for example unknown member,
    // expected one of "allow", "deny", and it uses the path of the unknown member itself.
    if (!listed) {
      std::string accepted;
      for (const auto candidate : known) {
        accepted += accepted.empty() ? "" : ", ";
        accepted += fmt::format("\"{}\"", candidate);
      }
      return fail(join_path(path, name),
                  fmt::format("unknown member, expected one of {}", accepted));
    }
  }
  return {};
}

// The pointer points into `object` and stays valid only while that object lives. Callers take
// nullptr to mean that an optional member is absent.
const Json* member(const Json& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Rejects the empty string, unlike read_text, so identifiers, keys, command names and patterns are
// never blank.
Result<std::string> read_name(const Json& value, std::string_view path) {
  if (!value.is_string()) return wrong_type(path, "a string", value);
  auto text = value.get<std::string>();
  if (text.empty()) return fail(path, "must not be empty");
  return text;
}

// Accepts an empty string, which suits descriptions.
Result<std::string> read_text(const Json& value, std::string_view path) {
  if (!value.is_string()) return wrong_type(path, "a string", value);
  return value.get<std::string>();
}

// Stops at a bad element. The message carries its index, for example "commands[1]: must not be
// empty".
Result<std::vector<std::string>> read_names(const Json& value, std::string_view path) {
  if (!value.is_array()) return wrong_type(path, "an array", value);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto name = ARVEL_TRY(read_name(value[i], index_path(path, i)));
    names.push_back(std::move(name));
  }
  return names;
}

// Scope values are not checked: each element, whatever its JSON type, becomes a Value. Only the
// container must be an array.
Result<std::vector<Value>> read_values(const Json& value, std::string_view path) {
  if (!value.is_array()) return wrong_type(path, "an array", value);
  return std::vector<Value>(value.begin(), value.end());
}

// Each element must be a non-empty string that parse_target recognizes. An empty string fails in
// read_name before any lookup is made.
Result<std::vector<Target>> read_targets(const Json& value, std::string_view path) {
  if (!value.is_array()) return wrong_type(path, "an array", value);
  std::vector<Target> targets;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto item_path = index_path(path, i);
    auto name = ARVEL_TRY(read_name(value[i], item_path));
    const auto target = parse_target(name);
    if (!target) {
      return fail(item_path, fmt::format("unknown platform \"{}\", expected one of \"macos\", "
                                         "\"windows\", \"linux\", \"android\", \"ios\"",
                                         name));
    }
    targets.push_back(*target);
  }
  return targets;
}

// Reads the optional "allow" and "deny" members of `object` as scope values.
Result<Scopes> read_scopes(const Json& object, std::string_view path) {
  // Leaves unknown-member checks to the caller, because a capability entry also carries
  // "identifier" beside "allow" and "deny". An absent member leaves its list as a default Scopes
  // holds it.
  Scopes scopes;
  if (const auto* allow = member(object, "allow")) {
    auto values = ARVEL_TRY(read_values(*allow, join_path(path, "allow")));
    scopes.allow = std::move(values);
  }
  if (const auto* deny = member(object, "deny")) {
    auto values = ARVEL_TRY(read_values(*deny, join_path(path, "deny")));
    scopes.deny = std::move(values);
  }
  return scopes;
}

Result<Permission> read_permission(const Json& value, std::string_view path) {
  if (auto checked = check_object(
          value, path, {"identifier", "description", "version", "commands", "scope", "platforms"});
      !checked) {
    return std::unexpected(checked.error());
  }
  Permission permission;
  const auto* identifier = member(value, "identifier");
  // "identifier" is the only required member of a permission.
  if (identifier == nullptr) return fail(path, "missing member \"identifier\"");
  auto name = ARVEL_TRY(read_name(*identifier, join_path(path, "identifier")));
  permission.identifier = std::move(name);
  if (const auto* description = member(value, "description")) {
    auto text = ARVEL_TRY(read_text(*description, join_path(path, "description")));
    permission.description = std::move(text);
  }
  if (const auto* version = member(value, "version")) {
    // A non-integer, a negative number and zero all fail with the "a positive integer" message,
    // because is_number_unsigned holds only for non-negative integers and zero is tested
    // separately.
    if (!version->is_number_unsigned() || version->get<std::uint64_t>() == 0) {
      return wrong_type(join_path(path, "version"), "a positive integer", *version);
    }
    permission.version = version->get<std::uint64_t>();
  }
  if (const auto* commands = member(value, "commands")) {
    const auto commands_path = join_path(path, "commands");
    if (auto checked = check_object(*commands, commands_path, {"allow", "deny"}); !checked) {
      return std::unexpected(checked.error());
    }
    // One loop fills both lists through pointers into the permission. A list that is absent stays
    // empty.
    for (auto [list, key] : {std::pair{&permission.commands.allow, "allow"},
                             std::pair{&permission.commands.deny, "deny"}}) {
      if (const auto* names = member(*commands, key)) {
        auto read = ARVEL_TRY(read_names(*names, join_path(commands_path, key)));
        *list = std::move(read);
      }
    }
  }
  if (const auto* scope = member(value, "scope")) {
    const auto scope_path = join_path(path, "scope");
    // Unknown members are checked here, because read_scopes checks none.
    if (auto checked = check_object(*scope, scope_path, {"allow", "deny"}); !checked) {
      return std::unexpected(checked.error());
    }
    auto scopes = ARVEL_TRY(read_scopes(*scope, scope_path));
    permission.scope = std::move(scopes);
  }
  if (const auto* platforms = member(value, "platforms")) {
    auto targets = ARVEL_TRY(read_targets(*platforms, join_path(path, "platforms")));
    permission.platforms = std::move(targets);
  }
  return permission;
}

// A set must name its members under "permissions". The references are checked only as non-empty
// names and are not resolved against the manifest.
Result<PermissionSet> read_set(const Json& value, std::string_view path) {
  if (auto checked = check_object(value, path, {"identifier", "description", "permissions"});
      !checked) {
    return std::unexpected(checked.error());
  }
  PermissionSet set;
  const auto* identifier = member(value, "identifier");
  if (identifier == nullptr) return fail(path, "missing member \"identifier\"");
  auto name = ARVEL_TRY(read_name(*identifier, join_path(path, "identifier")));
  set.identifier = std::move(name);
  if (const auto* description = member(value, "description")) {
    auto text = ARVEL_TRY(read_text(*description, join_path(path, "description")));
    set.description = std::move(text);
  }
  const auto* permissions = member(value, "permissions");
  if (permissions == nullptr) return fail(path, "missing member \"permissions\"");
  auto references = ARVEL_TRY(read_names(*permissions, join_path(path, "permissions")));
  set.permissions = std::move(references);
  return set;
}

// Permissions and sets of one manifest share one namespace, and "default" names the default set.
class NameRegistry {
 public:
  // Rejects "default" because the default set is read from the top-level "default" member rather
  // than from "sets", so no permission or set may take that name.
  Result<void> claim(const std::string& name, std::string_view path) {
    if (name == "default") return fail(path, "\"default\" names the default set");
    // insert reports false for a name already claimed, so the second declaration is the one that
    // fails.
    if (!m_names.insert(name).second) {
      return fail(path, fmt::format("\"{}\" is declared twice", name));
    }
    return {};
  }

 private:
  std::set<std::string> m_names;
};

Result<void> add_permission(Manifest& manifest, NameRegistry& names, Permission permission,
                            std::string_view path) {
  // The name is claimed before anything is inserted, so a duplicate leaves the map unchanged.
  if (auto claimed = names.claim(permission.identifier, path); !claimed) return claimed;
  // The key is copied before the move, because emplace's key and value would otherwise both come
  // from the object being moved.
  auto name = permission.identifier;
  manifest.permissions.emplace(std::move(name), std::move(permission));
  return {};
}

}  // namespace

Result<KeyedManifest> read_manifest_file(std::string_view text) {
  auto document = ARVEL_TRY(parse_json(text));
  const Json& root = document;
  if (auto checked = check_object(
          root, "", {"key", "commands", "default", "permissions", "sets", "global_scope_schema"});
      !checked) {
    return std::unexpected(checked.error());
  }

  KeyedManifest keyed;
  const auto* key = member(root, "key");
  // "key" is the only required member of a manifest.
  if (key == nullptr) return fail("document", "missing member \"key\"");
  auto key_text = ARVEL_TRY(read_name(*key, "key"));
  keyed.key = std::move(key_text);
  Manifest& manifest = keyed.manifest;
  NameRegistry names;

  // Command permissions are claimed before declared ones, so a declared permission that repeats a
  // derived name fails at its "permissions[i]" path. Commands "a_b" and "a-b" both give
  // "allow-a-b", so the second fails at "commands[1]".
  if (const auto* commands = member(root, "commands")) {
    auto command_names = ARVEL_TRY(read_names(*commands, "commands"));
    for (std::size_t i = 0; i < command_names.size(); ++i) {
      const auto& command = (command_names)[i];
      const auto path = index_path("commands", i);
      // Command "set_title" gives "allow-set-title", which allows only "set_title", and
      // "deny-set-title", which denies only it. The command itself stays in snake_case.
      Permission allow{.identifier = allow_permission_name(command),
                       .description = std::nullopt,
                       .version = std::nullopt,
                       .commands = {.allow = {command}, .deny = {}},
                       .scope = {},
                       .platforms = std::nullopt};
      Permission deny{.identifier = deny_permission_name(command),
                      .description = std::nullopt,
                      .version = std::nullopt,
                      .commands = {.allow = {}, .deny = {command}},
                      .scope = {},
                      .platforms = std::nullopt};
      if (auto added = add_permission(manifest, names, std::move(allow), path); !added) {
        return std::unexpected(added.error());
      }
      if (auto added = add_permission(manifest, names, std::move(deny), path); !added) {
        return std::unexpected(added.error());
      }
    }
  }
  if (const auto* permissions = member(root, "permissions")) {
    if (!permissions->is_array()) return wrong_type("permissions", "an array", *permissions);
    for (std::size_t i = 0; i < permissions->size(); ++i) {
      const auto path = index_path("permissions", i);
      auto permission = ARVEL_TRY(read_permission((*permissions)[i], path));
      if (auto added = add_permission(manifest, names, std::move(permission), path); !added) {
        return std::unexpected(added.error());
      }
    }
  }
  // Sets are claimed in the same registry, so a set cannot share a name with any permission.
  if (const auto* sets = member(root, "sets")) {
    if (!sets->is_array()) return wrong_type("sets", "an array", *sets);
    for (std::size_t i = 0; i < sets->size(); ++i) {
      const auto path = index_path("sets", i);
      auto set = ARVEL_TRY(read_set((*sets)[i], path));
      if (auto claimed = names.claim(set.identifier, path); !claimed) {
        return std::unexpected(claimed.error());
      }
      auto name = set.identifier;
      manifest.permission_sets.emplace(std::move(name), std::move(set));
    }
  }
  // The default set is kept apart from the sets map, with identifier "default" and an empty
  // description. It is never claimed, and its references keep their file order and are not
  // resolved here.
  if (const auto* default_set = member(root, "default")) {
    auto references = ARVEL_TRY(read_names(*default_set, "default"));
    manifest.default_permission =
        PermissionSet{.identifier = "default", .description = "", .permissions = references};
  }
  if (const auto* schema = member(root, "global_scope_schema")) {
    // The schema is copied as it stands, whatever its JSON type.
    manifest.global_scope_schema = *schema;
  }
  return keyed;
}

Result<Capability> read_capability_file(std::string_view text) {
  auto document = ARVEL_TRY(parse_json(text));
  const Json& root = document;
  if (auto checked = check_object(root, "",
                                  {"name", "description", "local", "remote", "windows", "webviews",
                                   "permissions", "platforms"});
      !checked) {
    return std::unexpected(checked.error());
  }

  Capability capability;
  const auto* name = member(root, "name");
  // A capability requires "name" and "permissions"; both failures name the document.
  if (name == nullptr) return fail("document", "missing member \"name\"");
  auto name_text = ARVEL_TRY(read_name(*name, "name"));
  capability.name = std::move(name_text);
  if (const auto* description = member(root, "description")) {
    auto text_value = ARVEL_TRY(read_text(*description, "description"));
    capability.description = std::move(text_value);
  }
  if (const auto* local = member(root, "local")) {
    // A present "local" must be a boolean. When it is absent, the default of true stays.
    if (!local->is_boolean()) return wrong_type("local", "a boolean", *local);
    capability.local = local->get<bool>();
  }
  // A present "remote" sets remote_urls even when its array is empty, which keeps an empty list
  // apart from an absent one.
  if (const auto* remote = member(root, "remote")) {
    auto patterns = ARVEL_TRY(read_names(*remote, "remote"));
    capability.remote_urls = std::move(patterns);
  }
  // Reads both pattern lists with one loop. An absent list stays empty.
  for (auto [list, key] :
       {std::pair{&capability.windows, "windows"}, std::pair{&capability.webviews, "webviews"}}) {
    if (const auto* patterns = member(root, key)) {
      auto read = ARVEL_TRY(read_names(*patterns, key));
      *list = std::move(read);
    }
  }
  const auto* permissions = member(root, "permissions");
  if (permissions == nullptr) return fail("document", "missing member \"permissions\"");
  // An empty array passes, which gives a capability with no grants.
  if (!permissions->is_array()) return wrong_type("permissions", "an array", *permissions);
  for (std::size_t i = 0; i < permissions->size(); ++i) {
    const auto path = index_path("permissions", i);
    const Json& entry = (*permissions)[i];
    // A string entry is a bare grant with empty scopes. An object entry adds scope values and must
    // carry an identifier.
    if (entry.is_string()) {
      auto identifier = ARVEL_TRY(read_name(entry, path));
      capability.permissions.push_back({.identifier = std::move(identifier), .scope = {}});
      continue;
    }
    // Numbers, booleans, arrays and null are rejected here, before the member check.
    if (!entry.is_object()) return wrong_type(path, "a string or an object", entry);
    if (auto checked = check_object(entry, path, {"identifier", "allow", "deny"}); !checked) {
      return std::unexpected(checked.error());
    }
    const auto* identifier = member(entry, "identifier");
    if (identifier == nullptr) return fail(path, "missing member \"identifier\"");
    auto identifier_text = ARVEL_TRY(read_name(*identifier, join_path(path, "identifier")));
    // The scopes are read from the entry itself, next to its identifier.
    auto scopes = ARVEL_TRY(read_scopes(entry, path));
    capability.permissions.push_back(
        {.identifier = std::move(identifier_text), .scope = std::move(scopes)});
  }
  if (const auto* platforms = member(root, "platforms")) {
    auto targets = ARVEL_TRY(read_targets(*platforms, "platforms"));
    capability.platforms = std::move(targets);
  }
  return capability;
}

}  // namespace arvel::acl
