#pragma once

#include <string_view>

namespace arvel {

enum class CspHashKind { Script, Style };

// A content-security-policy hash of an inline script or style. `source` is the form that goes
// into a policy directive, such as "'sha256-<base64>'"; it views text that lives as long as the
// store that handed it out (compiled-in data for the embedded store).
struct CspHash {
  CspHashKind kind;
  std::string_view source;

  [[nodiscard]] static constexpr CspHash script(std::string_view source) {
    return {CspHashKind::Script, source};
  }
  [[nodiscard]] static constexpr CspHash style(std::string_view source) {
    return {CspHashKind::Style, source};
  }

  friend bool operator==(const CspHash&, const CspHash&) = default;
};

}  // namespace arvel
