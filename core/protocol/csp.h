#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "utils/assets/csp_hash.h"
#include "utils/config/security_config.h"

namespace arvel::protocol {

// Placeholders that page authors put where a nonce belongs; each occurrence in a served HTML page
// is replaced by a fresh nonce that the page's policy then allows.
inline constexpr std::string_view k_script_nonce_token = "__ARVEL_SCRIPT_NONCE__";
inline constexpr std::string_view k_style_nonce_token = "__ARVEL_STYLE_NONCE__";

// A policy as a map from directive name to its sources.
using CspMap = std::map<std::string, config::CspDirectiveSources>;

// The map form of a policy. A policy text is split at ";"; each part, trimmed, is split at single
// blanks into the directive name (possibly empty) and its sources; a later directive of the same
// name replaces an earlier one.
[[nodiscard]] CspMap csp_map(const config::Csp& policy);

// The header text: "name sources" per directive (a list joined with blanks, an inline text as it
// is), directives joined with "; ".
[[nodiscard]] std::string csp_header(const CspMap& map);

// Completes `policy` for one HTML page and returns the header text. For "script-src" and then
// "style-src", unless `disabled` forbids changing that directive: every nonce token of its kind in
// `html` is replaced by a fresh nonce, and when there is a nonce or a hash of that kind the
// directive gets "'self'" (once), then "'nonce-<n>'" per nonce, then the hashes, in order.
// Stops the process with "failed to get random bytes" when the random source fails.
[[nodiscard]] std::string apply_csp(std::string& html, const config::Csp& policy,
                                    const config::DisabledCspModificationKind& disabled,
                                    std::span<const CspHash> hashes);

}  // namespace arvel::protocol
