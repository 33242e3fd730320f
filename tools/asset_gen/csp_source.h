#pragma once

#include <string>
#include <string_view>

namespace arvel::asset_gen {

// The policy source that allows an inline script or style with exactly this text:
// "'sha256-" + standard Base64 (padded) of the SHA-256 digest of the text's bytes + "'".
[[nodiscard]] std::string sha256_source(std::string_view text);

}  // namespace arvel::asset_gen
