/*
 * Maps each platform to its data-file name and back by a linear scan of one shared table, so both
 * directions always agree.
 */
#include "utils/acl/target.h"

#include <array>
#include <utility>

namespace arvel::acl {

namespace {

constexpr std::array<std::pair<Target, std::string_view>, 5> k_names{{
    {Target::MacOs, "macos"},
    {Target::Windows, "windows"},
    {Target::Linux, "linux"},
    {Target::Android, "android"},
    {Target::Ios, "ios"},
}};

}  // namespace

std::string_view target_name(Target target) {
  for (const auto& [value, name] : k_names) {
    if (value == target) return name;
  }
  return {};
}

std::optional<Target> parse_target(std::string_view name) {
  for (const auto& [value, text] : k_names) {
    if (text == name) return value;
  }
  // Matching is exact and case-sensitive, so "MacOS" or "mac" yields nullopt.
  return std::nullopt;
}

}  // namespace arvel::acl
