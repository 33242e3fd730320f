#pragma once

#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/app/plugin.h"
#include "utils/json/error.h"

namespace arvel::testing {

// The "bridge" plugin of the bridge test application: commands that send values, bytes and
// channel streams back to the page, and one that reads the handler log.
[[nodiscard]] std::shared_ptr<Plugin> make_bridge_plugin();

// The body of message `index` of a stream: every third message is raw bytes, the others JSON;
// sizes cycle so that both the inline and the parked paths are taken.
struct StreamMessage {
  bool raw = false;
  std::size_t size = 0;
};
[[nodiscard]] StreamMessage stream_message(std::uint32_t index);

// What the application's web-view handlers saw, oldest first, managed by the plugin's setup; the
// page reads it with `plugin:bridge|handler_log`.
class HandlerLog {
 public:
  void add(json::Value entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
  }
  [[nodiscard]] json::Value entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
  }

 private:
  mutable std::mutex m_mutex;
  json::Value m_entries = json::Value::array();
};

}  // namespace arvel::testing
