#pragma once

#include <string>
#include <string_view>

namespace arvel::config_check {

// `text` as a C++ string literal that the compiler reads back byte for byte: printable ASCII as it
// is, a quote and a backslash escaped, every other byte as a three-digit octal escape. The
// literal is split after each line feed into adjacent literals, one per source line, each line
// after the first indented by `indent`.
[[nodiscard]] std::string string_literal(std::string_view text, std::string_view indent);

}  // namespace arvel::config_check
