#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel::testing {

// The "bridge" plugin of the bridge test application: commands that send values, bytes and
// channel streams back to the page.
[[nodiscard]] std::shared_ptr<Plugin> make_bridge_plugin();

// The body of message `index` of a stream: every third message is raw bytes, the others JSON;
// sizes cycle so that both the inline and the parked paths are taken.
struct StreamMessage {
  bool raw = false;
  std::size_t size = 0;
};
[[nodiscard]] StreamMessage stream_message(std::uint32_t index);

}  // namespace arvel::testing
