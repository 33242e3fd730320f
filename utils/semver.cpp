/*
 * Parses and prints semantic versions. Version::parse splits off build metadata at the first '+',
 * then the pre-release at the first '-' of what remains, then reads the three numbers.
 * parse_identifiers checks each dot-separated segment and parse_number checks each core number.
 * Every failure returns a SemverError whose text names the part that was wrong.
 */
#include "utils/semver.h"
#include "utils/try.h"

#include <fmt/format.h>

#include <charconv>

namespace arvel {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::expected<std::uint64_t, SemverError> parse_number(std::string_view s, std::string_view what) {
  if (!all_digits(s)) {
    return std::unexpected(SemverError{fmt::format("unexpected character in {} version number", what)});
  }
  // "0" passes and "01" fails; this is checked before conversion, so such a number is rejected
  // whatever its value.
  if (s.size() > 1 && s[0] == '0') {
    return std::unexpected(SemverError{fmt::format("invalid leading zero in {} version number", what)});
  }
  std::uint64_t value = 0;
  // Once all_digits has passed with no leading zero, the only way left to fail is a value above
  // the largest uint64_t.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) {
    return std::unexpected(SemverError{fmt::format("value of {} version number exceeds u64::MAX", what)});
  }
  return value;
}

std::expected<std::vector<std::string>, SemverError> parse_identifiers(std::string_view s,
                                                                       bool numeric_rules,
                                                                       std::string_view what) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    // With no dot left the segment runs to the end; "a..b" or a trailing '.' yields an empty
    // segment and fails.
    const std::string_view id = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (id.empty()) {
      return std::unexpected(SemverError{fmt::format("empty identifier segment in {}", what)});
    }
    for (char c : id) {
      if (!is_identifier_char(c)) {
        return std::unexpected(SemverError{fmt::format("unexpected character '{}' in {}", c, what)});
      }
    }
    // Only pre-release identifiers made entirely of digits reject a leading zero: "01" fails,
    // while "0a" and a build "001" pass.
    if (numeric_rules && all_digits(id) && id.size() > 1 && id[0] == '0') {
      return std::unexpected(SemverError{fmt::format("invalid leading zero in {} identifier", what)});
    }
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

}  // namespace

std::expected<Version, SemverError> Version::parse(std::string_view text) {
  if (text.empty()) return std::unexpected(SemverError{"empty string, expected a semver version"});
  Version v;
  std::string_view rest = text;
  std::string_view build;
  // Build is split first because '-' may appear inside build identifiers: "1.2.3+b-1" keeps "b-1"
  // as build and has no pre-release.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    auto ids = ARVEL_TRY(parse_identifiers(build, false, "build metadata"));
    v.build = std::move(ids);
  }
  // The first '-' starts the pre-release, so "1.2.3-a-b" has the single identifier "a-b".
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    auto ids = ARVEL_TRY(parse_identifiers(rest.substr(dash + 1), true, "pre-release"));
    v.pre = std::move(ids);
    rest = rest.substr(0, dash);
  }
  const auto dot1 = rest.find('.');
  const auto dot2 = dot1 == std::string_view::npos ? dot1 : rest.find('.', dot1 + 1);
  if (dot1 == std::string_view::npos || dot2 == std::string_view::npos) {
    return std::unexpected(SemverError{"unexpected end of input while parsing version number"});
  }
  auto major = ARVEL_TRY(parse_number(rest.substr(0, dot1), "major"));
  auto minor = ARVEL_TRY(parse_number(rest.substr(dot1 + 1, dot2 - dot1 - 1), "minor"));
  auto patch = ARVEL_TRY(parse_number(rest.substr(dot2 + 1), "patch"));
  v.major = major;
  v.minor = minor;
  v.patch = patch;
  return v;
}

std::string Version::to_string() const {
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre.empty()) out += "-" + fmt::format("{}", fmt::join(pre, "."));
  if (!build.empty()) out += "+" + fmt::format("{}", fmt::join(build, "."));
  return out;
}

}  // namespace arvel
