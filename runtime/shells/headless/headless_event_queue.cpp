/*
 * Guards a deque of events and tasks with one mutex and a condition variable, so proxies on any
 * thread can push while the loop thread pops and waits. Closing cannot be undone.
 */
#include "runtime/shells/headless/headless_event_queue.h"

#include <utility>

namespace arvel::runtime::headless {

bool HeadlessEventQueue::push(Entry entry) {
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    m_entries.push_back(std::move(entry));
  }
  // Notifies after the lock is released, so a woken waiter does not block on the mutex at once.
  m_ready.notify_all();
  return true;
}

std::optional<HeadlessEventQueue::Entry> HeadlessEventQueue::try_pop() {
  std::lock_guard lock(m_mutex);
  if (m_entries.empty()) return std::nullopt;
  Entry entry = std::move(m_entries.front());
  m_entries.pop_front();
  return entry;
}

void HeadlessEventQueue::wait() {
  std::unique_lock lock(m_mutex);
  // The predicate covers spurious wakeups. Wait only returns; the caller still takes entries with
  // try_pop.
  m_ready.wait(lock, [&] { return m_closed || !m_entries.empty(); });
}

void HeadlessEventQueue::close() {
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_entries);
  }
  m_ready.notify_all();
  // `dropped` goes out of scope here, outside the lock: a payload's destructor may post again.
}

bool HeadlessEventQueue::is_closed() const {
  std::lock_guard lock(m_mutex);
  return m_closed;
}

}  // namespace arvel::runtime::headless
