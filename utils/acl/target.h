#pragma once

#include <optional>
#include <string_view>

namespace arvel::acl {

// A platform a permission or a capability can be limited to.
enum class Target { MacOs, Windows, Linux, Android, Ios };

// The platform whose behaviour this framework keeps, whatever shell it runs on.
inline constexpr Target k_build_target = Target::MacOs;

// The name used in data files: "macos", "windows", "linux", "android", "ios".
[[nodiscard]] std::string_view target_name(Target target);
[[nodiscard]] std::optional<Target> parse_target(std::string_view name);

}  // namespace arvel::acl
