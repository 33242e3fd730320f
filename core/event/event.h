#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace arvel {

// Identifies one listener, native or in a page. One counter per application, shared by both.
using EventId = std::uint32_t;

// What a native handler receives: its own listener id and the payload as JSON text.
struct Event {
  EventId id = 0;
  std::string payload;
};

using EventHandler = std::function<void(const Event&)>;

}  // namespace arvel
