#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace arvel {

// A pattern that does not compile, with the position of the fault.
struct GlobError {
  std::size_t position;
  std::string reason;
  [[nodiscard]] std::string message() const;
};

// A shell-style glob pattern ("*" any run of characters, "/" included; "?" one character;
// "[...]" a class, "[!...]" a negated one), matched case-sensitively against a whole text.
class Glob {
 public:
  [[nodiscard]] static std::expected<Glob, GlobError> compile(std::string_view pattern);

  [[nodiscard]] bool matches(std::string_view text) const;
  [[nodiscard]] const std::string& as_str() const { return m_pattern; }

  friend bool operator==(const Glob&, const Glob&) = default;

 private:
  explicit Glob(std::string pattern) : m_pattern(std::move(pattern)) {}
  std::string m_pattern;
};

}  // namespace arvel
