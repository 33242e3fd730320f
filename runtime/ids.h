#pragma once

#include <cstdint>
#include <mutex>

namespace arvel::runtime {

// The runtime's ids of windows, web views and event listeners: taken from counters starting at 0.
using WindowId = std::uint32_t;
using WebviewId = std::uint32_t;
using ListenerId = std::uint32_t;

// The id of the window a web view is in, shared between its dispatchers and its drag-drop handler
// so that a reparented web view reports to its new window.
class SharedWindowId {
 public:
  explicit SharedWindowId(WindowId id) : m_id(id) {}
  [[nodiscard]] WindowId get() const {
    std::lock_guard lock(m_mutex);
    return m_id;
  }
  void set(WindowId id) {
    std::lock_guard lock(m_mutex);
    m_id = id;
  }

 private:
  mutable std::mutex m_mutex;
  WindowId m_id;
};

}  // namespace arvel::runtime
