#include "tools/acl_resolve/source_writer.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace arvel::acl_resolve {

namespace {

using acl::Value;

// A C++ expression of type convertible to std::string holding exactly `text`.
std::string string_literal(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (c == '\n') {
      literal += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f) {
      // Octal escapes stop after three digits, so a following digit cannot extend them.
      literal += fmt::format("\\{:03o}", byte);
    } else {
      literal += c;
    }
  }
  literal += '"';
  if (text.find('\0') != std::string_view::npos) {
    return fmt::format("std::string({}, {})", literal, text.size());
  }
  return literal;
}

std::string optional_string(const std::optional<std::string>& text) {
  return text ? string_literal(*text) : "std::nullopt";
}

std::string strings(const std::vector<std::string>& items) {
  std::string out = "std::vector<std::string>{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += (i == 0 ? "" : ", ") + string_literal(items[i]);
  }
  return out + "}";
}

std::string value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "Value(nullptr)";
    case Value::value_t::boolean:
      return v.get<bool>() ? "Value(true)" : "Value(false)";
    case Value::value_t::number_unsigned:
      return fmt::format("Value(std::uint64_t{{{}ULL}})", v.get<std::uint64_t>());
    case Value::value_t::number_integer: {
      const auto n = v.get<std::int64_t>();
      if (n == std::numeric_limits<std::int64_t>::min()) {
        return "Value(std::int64_t{-9223372036854775807LL - 1})";
      }
      return fmt::format("Value(std::int64_t{{{}LL}})", n);
    }
    case Value::value_t::number_float: {
      auto text = fmt::format("{}", v.get<double>());
      if (text.find_first_of(".e") == std::string::npos) text += ".0";
      return fmt::format("Value(double{{{}}})", text);
    }
    case Value::value_t::string:
      return fmt::format("Value(std::string({}))", string_literal(v.get_ref<const std::string&>()));
    case Value::value_t::array: {
      std::string out = "array({";
      for (std::size_t i = 0; i < v.size(); ++i) out += (i == 0 ? "" : ", ") + value(v[i]);
      return out + "})";
    }
    case Value::value_t::object: {
      std::string out = "object({";
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        out += fmt::format("{}{{{}, {}}}", first ? "" : ", ", string_literal(key), value(member));
        first = false;
      }
      return out + "})";
    }
    case Value::value_t::binary:
    case Value::value_t::discarded:
      break;
  }
  // Values come from JSON text, which has neither form.
  return "Value(nullptr)";
}

std::string values(const std::vector<Value>& items) {
  std::string out = "std::vector<Value>{";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + value(items[i]);
  return out + "}";
}

std::string optional_values(const std::optional<std::vector<Value>>& items) {
  return items ? values(*items) : "std::nullopt";
}

std::string target(acl::Target t) {
  switch (t) {
    case acl::Target::MacOs:
      return "Target::MacOs";
    case acl::Target::Windows:
      return "Target::Windows";
    case acl::Target::Linux:
      return "Target::Linux";
    case acl::Target::Android:
      return "Target::Android";
    case acl::Target::Ios:
      return "Target::Ios";
  }
  return "Target::MacOs";
}

std::string optional_targets(const std::optional<std::vector<acl::Target>>& targets) {
  if (!targets) return "std::nullopt";
  std::string out = "std::vector<Target>{";
  for (std::size_t i = 0; i < targets->size(); ++i) {
    out += (i == 0 ? "" : ", ") + target((*targets)[i]);
  }
  return out + "}";
}

std::string permission_set(const acl::PermissionSet& set) {
  return fmt::format("PermissionSet{{.identifier = {}, .description = {}, .permissions = {}}}",
                     string_literal(set.identifier), string_literal(set.description),
                     strings(set.permissions));
}

std::string permission(const acl::Permission& p) {
  return fmt::format(
      "Permission{{.identifier = {}, .description = {}, .version = {}, "
      ".commands = Commands{{.allow = {}, .deny = {}}}, "
      ".scope = Scopes{{.allow = {}, .deny = {}}}, .platforms = {}}}",
      string_literal(p.identifier), optional_string(p.description),
      p.version ? fmt::format("std::uint64_t{{{}ULL}}", *p.version) : "std::nullopt",
      strings(p.commands.allow), strings(p.commands.deny), optional_values(p.scope.allow),
      optional_values(p.scope.deny), optional_targets(p.platforms));
}

std::string globs(const std::vector<Glob>& patterns) {
  std::string out = "std::vector<Glob>{";
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    out += fmt::format("{}label_pattern({})", i == 0 ? "" : ", ",
                       string_literal(patterns[i].as_str()));
  }
  return out + "}";
}

std::string resolved_command(const acl::ResolvedCommand& command) {
  const auto* remote = command.context.remote_pattern();
  return fmt::format(
      "ResolvedCommand{{.context = {}, .windows = {}, .webviews = {}, .scope_key = {}}}",
      remote == nullptr ? std::string("ExecutionContext::local()")
                        : fmt::format("ExecutionContext::remote(RemoteUrlPattern({}))",
                                      string_literal(remote->source())),
      globs(command.windows), globs(command.webviews),
      command.scope_key ? fmt::format("std::optional<ScopeKey>{{{}ULL}}", *command.scope_key)
                        : "std::nullopt");
}

std::string resolved_scope(const acl::ResolvedScope& scope) {
  return fmt::format("ResolvedScope{{.allow = {}, .deny = {}}}", values(scope.allow),
                     values(scope.deny));
}

void write_grants(std::string& out, std::string_view map, const acl::CommandGrants& grants) {
  for (const auto& [key, commands] : grants) {
    out += fmt::format("  list.{}.emplace({}, std::vector<ResolvedCommand>{{\n", map,
                       string_literal(key));
    for (const auto& command : commands) {
      out += fmt::format("      {},\n", resolved_command(command));
    }
    out += "  });\n";
  }
}

constexpr std::string_view k_prologue =
    R"(// Generated by arvel_acl_resolve from manifest and capability files; do not edit.
#include "utils/acl/generated_access_list.h"

#include <fmt/format.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/fatal.h"

namespace arvel::acl {

namespace {

// The resolver compiled every pattern once already; one that fails here means a broken build.
[[maybe_unused]] Glob label_pattern(std::string_view pattern) {
  auto compiled = Glob::compile(pattern);
  if (!compiled) {
    fatal(fmt::format("invalid label pattern \"{}\": {}", pattern, compiled.error().message()));
  }
  return *std::move(compiled);
}

[[maybe_unused]] Value array(std::initializer_list<Value> items) {
  Value result = Value::array();
  for (const auto& item : items) result.push_back(item);
  return result;
}

[[maybe_unused]] Value object(std::initializer_list<std::pair<std::string, Value>> members) {
  Value result = Value::object();
  for (const auto& [key, member] : members) result[key] = member;
  return result;
}

[[maybe_unused]] void insert(Manifest& manifest, Permission permission) {
  auto name = permission.identifier;
  manifest.permissions.emplace(std::move(name), std::move(permission));
}
)";

}  // namespace

std::string write_access_list_source(const acl::Manifests& manifests,
                                     const acl::ResolvedAccessList& list) {
  std::string out(k_prologue);

  // One function per manifest keeps each function's frame small.
  std::size_t index = 0;
  for (const auto& [key, manifest] : manifests) {
    out += fmt::format("\n// {}\nManifest manifest_{}() {{\n  Manifest manifest;\n",
                       string_literal(key), index++);
    if (manifest.default_permission) {
      out += fmt::format("  manifest.default_permission = {};\n",
                         permission_set(*manifest.default_permission));
    }
    for (const auto& [name, p] : manifest.permissions) {
      out += fmt::format("  insert(manifest, {});\n", permission(p));
    }
    for (const auto& [name, set] : manifest.permission_sets) {
      out += fmt::format("  manifest.permission_sets.emplace({}, {});\n", string_literal(name),
                         permission_set(set));
    }
    if (manifest.global_scope_schema) {
      out += fmt::format("  manifest.global_scope_schema = {};\n",
                         value(*manifest.global_scope_schema));
    }
    out += "  return manifest;\n}\n";
  }

  out += "\n}  // namespace\n\nManifests generated_manifests() {\n  Manifests manifests;\n";
  index = 0;
  for (const auto& [key, manifest] : manifests) {
    out += fmt::format("  manifests.emplace({}, manifest_{}());\n", string_literal(key), index++);
  }
  out += "  return manifests;\n}\n\nResolvedAccessList generated_resolved_access_list() {\n";
  out += "  ResolvedAccessList list;\n";
  write_grants(out, "allowed_commands", list.allowed_commands);
  write_grants(out, "denied_commands", list.denied_commands);
  for (const auto& [key, scope] : list.command_scopes) {
    out += fmt::format("  list.command_scopes.emplace(ScopeKey{{{}ULL}}, {});\n", key,
                       resolved_scope(scope));
  }
  for (const auto& [plugin, scope] : list.global_scopes) {
    out += fmt::format("  list.global_scopes.emplace({}, {});\n", string_literal(plugin),
                       resolved_scope(scope));
  }
  out +=
      fmt::format("  list.has_app_acl = {};\n  return list;\n}}\n\n}}  // namespace arvel::acl\n",
                  list.has_app_acl);
  return out;
}

}  // namespace arvel::acl_resolve
