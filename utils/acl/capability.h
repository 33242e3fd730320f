#pragma once

#include <optional>
#include <string>
#include <vector>

#include "utils/acl/permission_entry.h"
#include "utils/acl/target.h"

namespace arvel::acl {

// A build input that grants permissions to the windows and web views whose labels match its
// patterns, for the application's own content and/or remote origins.
struct Capability {
  std::string name;
  std::string description;
  std::optional<std::vector<std::string>> remote_urls;  // URL Pattern source texts
  bool local = true;
  std::vector<std::string> windows;   // glob patterns of window labels
  std::vector<std::string> webviews;  // glob patterns of web view labels
  std::vector<PermissionEntry> permissions;
  std::optional<std::vector<Target>> platforms;  // absent: every platform

  friend bool operator==(const Capability&, const Capability&) = default;
};

}  // namespace arvel::acl
