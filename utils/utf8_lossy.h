#pragma once

#include <string>
#include <string_view>

namespace arvel {

// `bytes` as UTF-8 text: each maximal ill-formed byte sequence becomes one U+FFFD, as the
// Unicode standard recommends; valid text is returned unchanged.
[[nodiscard]] std::string to_utf8_lossy(std::string_view bytes);

}  // namespace arvel
