#pragma once

#include <memory>
#include <mutex>
#include <optional>

namespace arvel::runtime {

// The channel on which listeners of a close request or an exit request may ask to prevent it.
// Every listener gets a copy of the sending end; the runtime reads the first value once, without
// waiting, right after the listeners returned, so a value sent later has no effect.
class PreventSignal {
 public:
  // Sends `prevent`; only the first value sent counts.
  void send(bool prevent) {
    std::lock_guard lock(m_mutex);
    if (!m_read && !m_value) m_value = prevent;
  }
  // Reads the first value sent, once.
  [[nodiscard]] std::optional<bool> try_recv() {
    std::lock_guard lock(m_mutex);
    std::optional<bool> value = m_value;
    m_value.reset();
    m_read = true;
    return value;
  }

 private:
  std::mutex m_mutex;
  std::optional<bool> m_value;
  bool m_read = false;
};

using PreventSender = std::shared_ptr<PreventSignal>;

}  // namespace arvel::runtime
