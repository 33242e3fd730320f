#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The "resources" command set: `close` releases a resource id held in the calling web view's
// table, its window's table or the application's table, tried in that order.
[[nodiscard]] std::shared_ptr<Plugin> make_resources_plugin();

}  // namespace arvel
