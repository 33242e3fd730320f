#pragma once

#include "runtime/message.h"
#include "runtime/platform/event_loop.h"

namespace arvel::runtime {

// A `Message` travelling through the shell's event-loop proxy.
struct MessagePayload final : platform::UserPayload {
  explicit MessagePayload(Message m) : message(std::move(m)) {}
  Message message;
};

// Handles a `Message` on the main thread (everything but the kinds the event handler owns).
void handle_user_message(RuntimeContext& context, Message message);

}  // namespace arvel::runtime
