/*
 * Splits full permission identifiers and builds them again, and gives each command its allow and
 * deny permission names.
 */
#include "utils/acl/permission_id.h"

#include <algorithm>

#include "utils/acl/command_key.h"

namespace arvel::acl {

namespace {

std::string kebab(std::string_view prefix, std::string_view command) {
  std::string name(prefix);
  name.append(command);
  // The replacement starts after the prefix, so only the command's underscores become hyphens.
  std::replace(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), '_', '-');
  return name;
}

}  // namespace

std::optional<PermissionId> PermissionId::parse(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    if (text.empty()) return std::nullopt;
    return PermissionId{std::string(k_app_manifest_key), std::string(text)};
  }
  // A leading or trailing colon leaves one side empty, so ":x" and "core:" give nothing.
  if (colon == 0 || colon + 1 == text.size()) return std::nullopt;
  return PermissionId{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

std::string PermissionId::full() const {
  // The application's manifest key never appears in a full identifier, so parse and then full give
  // back a bare name unchanged.
  if (manifest_key == k_app_manifest_key) return name;
  return manifest_key + ":" + name;
}

std::string allow_permission_name(std::string_view command) {
  return kebab("allow-", command);
}

std::string deny_permission_name(std::string_view command) {
  return kebab("deny-", command);
}

}  // namespace arvel::acl
