#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arvel {

// Label to entry (windows or web views), guarded by its own mutex, which is taken only for a
// look-up, an insertion or a removal and never held while calling out.
template <typename Entry>
class LabelRegistry {
 public:
  [[nodiscard]] std::optional<Entry> get(const std::string& label) const {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(label);
    if (it == m_entries.end()) return std::nullopt;
    return it->second;
  }
  [[nodiscard]] bool contains(const std::string& label) const {
    std::lock_guard lock(m_mutex);
    return m_entries.contains(label);
  }
  // Inserts or replaces the entry under its label.
  void insert(const Entry& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.insert_or_assign(entry.label(), entry);
  }
  // False when there was no such entry.
  bool remove(const std::string& label) {
    std::lock_guard lock(m_mutex);
    return m_entries.erase(label) > 0;
  }
  // Empties the registry; the entries are released by the caller, outside the lock.
  [[nodiscard]] std::map<std::string, Entry> take_all() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_entries, {});
  }
  [[nodiscard]] std::vector<Entry> all() const {
    std::lock_guard lock(m_mutex);
    std::vector<Entry> out;
    out.reserve(m_entries.size());
    for (const auto& [label, entry] : m_entries) out.push_back(entry);
    return out;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, Entry> m_entries;
};

}  // namespace arvel
