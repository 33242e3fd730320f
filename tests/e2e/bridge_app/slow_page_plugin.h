#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel::testing {

// A plugin without commands that registers the URL scheme "slow": every request gets a small page
// one second later, answered from a thread of its own. A registered scheme counts as the
// application's own content, so this is a page of the application that takes its time to arrive:
// the page before it keeps running while the web view waits.
[[nodiscard]] std::shared_ptr<Plugin> make_slow_page_plugin();

}  // namespace arvel::testing
