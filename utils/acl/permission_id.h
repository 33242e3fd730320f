#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arvel::acl {

// A full permission identifier split into manifest key and permission name: "core:app:default"
// is ("core:app", "default"), "core:default" is ("core", "default"). An identifier without a
// colon names a permission of the application's own manifest.
struct PermissionId {
  std::string manifest_key;
  std::string name;

  // Splits at the last colon; nothing when either side would be empty.
  [[nodiscard]] static std::optional<PermissionId> parse(std::string_view text);
  [[nodiscard]] std::string full() const;

  friend bool operator==(const PermissionId&, const PermissionId&) = default;
};

// The permissions every command has: "allow-" / "deny-" and the command name with each
// underscore replaced by a hyphen ("start_dragging" gives "allow-start-dragging").
[[nodiscard]] std::string allow_permission_name(std::string_view command);
[[nodiscard]] std::string deny_permission_name(std::string_view command);

}  // namespace arvel::acl
