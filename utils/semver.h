#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

struct SemverError {
  std::string message;
};

// A semantic version (semver.org 2.0.0): major.minor.patch, optional dot-separated pre-release
// identifiers after "-", optional dot-separated build identifiers after "+".
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;
  std::vector<std::string> build;

  [[nodiscard]] static std::expected<Version, SemverError> parse(std::string_view text);
  // The display form, "1.2.3-alpha.1+build.5".
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const Version&, const Version&) = default;
};

}  // namespace arvel
