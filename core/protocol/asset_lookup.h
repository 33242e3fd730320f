#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/error.h"
#include "utils/assets/assets.h"
#include "utils/config/config.h"

namespace arvel::protocol {

// An asset ready to serve.
struct Asset {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
  std::optional<std::string> csp_header;  // HTML pages, when the configuration has a policy
};

// Looks up the asset for a request path of the app-content protocol. The path loses one trailing
// "/", is percent-decoded, and becomes "index.html" when empty or otherwise loses one leading "/".
// Tried in order: the path, path + ".html", path + "/index.html", "index.html"; each fallback is
// logged at debug level under "arvel::manager". An HTML page gets the configured policy completed
// with nonces and the store's hashes. Fails with `AssetNotFound` naming the decoded path.
[[nodiscard]] Result<Asset> get_asset(const Assets& assets, const config::Config& config,
                                      std::string_view path);

}  // namespace arvel::protocol
