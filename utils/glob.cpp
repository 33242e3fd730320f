#include "utils/glob.h"

#include <fmt/format.h>
#include <fnmatch.h>

namespace arvel {

std::string GlobError::message() const {
  return fmt::format("Pattern syntax error near position {}: {}", position, reason);
}

std::expected<Glob, GlobError> Glob::compile(std::string_view pattern) {
  // fnmatch takes an unclosed class literally; refuse it instead, so that a typo in a label
  // pattern is reported rather than silently matching nothing.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c != '[') continue;
    std::size_t j = i + 1;
    if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) ++j;
    if (j < pattern.size() && pattern[j] == ']') ++j;  // a leading ']' is a member
    while (j < pattern.size() && pattern[j] != ']') ++j;
    if (j >= pattern.size()) return std::unexpected(GlobError{i, "invalid range pattern"});
    i = j;
  }
  if (pattern.find('\0') != std::string_view::npos) {
    return std::unexpected(GlobError{pattern.find('\0'), "invalid character"});
  }
  return Glob(std::string(pattern));
}

bool Glob::matches(std::string_view text) const {
  if (text.find('\0') != std::string_view::npos) return false;
  return ::fnmatch(m_pattern.c_str(), std::string(text).c_str(), 0) == 0;
}

}  // namespace arvel
