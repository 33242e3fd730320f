#pragma once

// The JSON form of a web-view reference that the webview commands answer. Sizes and positions
// use the forms of core/window/dpi_json.h.
#include <string>

#include "core/webview/webview.h"
#include "utils/json/decode.h"

namespace arvel::webview_commands {

// {"window_label": .., "label": ..}
[[nodiscard]] json::Value webview_ref_json(const Webview& webview);

}  // namespace arvel::webview_commands
