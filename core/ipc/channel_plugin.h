#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The plugin "__ARVEL_CHANNEL__": its one command, "fetch", hands a page the channel body parked
// under the data id of its "Arvel-Channel-Id" header, once.
[[nodiscard]] std::shared_ptr<Plugin> make_channel_plugin();

}  // namespace arvel
