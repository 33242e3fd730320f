/*
 * Answers whether one CSP directive may be completed: a flag decides for all directives, and a
 * list excludes only those named.
 */
#include "utils/config/security_config.h"

#include <algorithm>

namespace arvel::config {

bool DisabledCspModificationKind::can_modify(std::string_view directive) const {
  if (const bool* disabled = std::get_if<bool>(&value)) return !*disabled;
  const auto& listed = std::get<std::vector<std::string>>(value);
  return std::find(listed.begin(), listed.end(), directive) == listed.end();
}

}  // namespace arvel::config
