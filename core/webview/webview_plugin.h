#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The "webview" plugin: the pages' commands on web views (list, bounds, visibility, focus, zoom,
// print, close, reparent, browsing data, creating a window with its web view), and the page
// script that turns `window.print` into the print command.
[[nodiscard]] std::shared_ptr<Plugin> make_webview_plugin();

}  // namespace arvel
