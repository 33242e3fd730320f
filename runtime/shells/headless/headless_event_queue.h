#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

#include "runtime/platform/event_loop.h"

namespace arvel::runtime::headless {

// The thread-safe queue behind a headless event loop: shell events for the handler and the
// shell's own deferred work (page loads finishing, data-store answers), in the order they came.
// Once closed it takes nothing more and has dropped what it held.
class HeadlessEventQueue {
 public:
  // Work the shell runs on the loop's thread, between two events, without the handler seeing it.
  using Task = std::function<void()>;
  using Entry = std::variant<platform::ShellEvent, Task>;

  // False when the queue is closed; the entry is then dropped.
  bool push(Entry entry);
  [[nodiscard]] std::optional<Entry> try_pop();
  // Blocks until an entry is waiting or the queue is closed.
  void wait();
  // Refuses later entries and drops the waiting ones.
  void close();
  [[nodiscard]] bool is_closed() const;

 private:
  mutable std::mutex m_mutex;  // the only lock of the headless shell
  std::condition_variable m_ready;
  std::deque<Entry> m_entries;
  bool m_closed = false;
};

}  // namespace arvel::runtime::headless
