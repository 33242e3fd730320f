/*
 * One process-wide sink sits behind a mutex, with an atomic flag that mirrors whether a sink is
 * set, so callers can test it without locking before they format anything. write copies the sink
 * pointer under the lock and calls the sink after releasing it. CapturingSink saves the sink it
 * replaced so that uninstall can restore it.
 */
#include "utils/log.h"

#include <atomic>
#include <utility>

namespace arvel::log {
namespace {

std::mutex g_sink_mutex;
std::shared_ptr<Sink> g_sink;
std::atomic<bool> g_enabled{false};

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  // Reached only for a Level outside the named values, such as one cast from 0.
  return "?";
}

std::shared_ptr<Sink> set_sink(std::shared_ptr<Sink> sink) {
  std::lock_guard lock(g_sink_mutex);
  // Set under the same lock as g_sink, so the flag and the pointer change together.
  g_enabled.store(sink != nullptr, std::memory_order_release);
  return std::exchange(g_sink, std::move(sink));
}

bool enabled() { return g_enabled.load(std::memory_order_acquire); }

void write(Level level, std::string_view target, std::string message) {
  std::shared_ptr<Sink> sink;
  {
    std::lock_guard lock(g_sink_mutex);
    sink = g_sink;
  }
  // The sink runs outside the lock so that it may log or replace itself.
  if (sink) sink->write(Record{level, std::string(target), std::move(message)});
}

std::shared_ptr<CapturingSink> CapturingSink::install() {
  std::shared_ptr<CapturingSink> sink(new CapturingSink());
  sink->m_previous = set_sink(sink);
  return sink;
}

void CapturingSink::uninstall() {
  std::shared_ptr<Sink> previous;
  {
    std::lock_guard lock(m_mutex);
    // Moving leaves m_previous empty, so a second uninstall installs no sink.
    previous = std::move(m_previous);
  }
  set_sink(std::move(previous));
}

void CapturingSink::write(const Record& record) {
  std::lock_guard lock(m_mutex);
  m_records.push_back(record);
}

std::vector<Record> CapturingSink::records() const {
  std::lock_guard lock(m_mutex);
  return m_records;
}

bool CapturingSink::contains(Level level, std::string_view prefix) const {
  std::lock_guard lock(m_mutex);
  for (const auto& r : m_records) {
    if (r.level == level && std::string_view(r.message).starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace arvel::log
