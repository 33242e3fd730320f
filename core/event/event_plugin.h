#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The event plugin ("event"): the page's door to the event bus, with the commands `listen`,
// `unlisten`, `emit` and `emit_to`, and the page script through which a page drops the callback
// of a listener it removed.
[[nodiscard]] std::shared_ptr<Plugin> make_event_plugin();

}  // namespace arvel
