#pragma once

#include <any>
#include <map>
#include <mutex>
#include <string>

namespace arvel {

// The application's scope registry: scope objects that plugins register by name for their
// commands to consult (none in the framework itself). Managed state of every application.
class Scopes {
 public:
  void insert(const std::string& name, std::any scope) {
    std::lock_guard lock(m_mutex);
    m_scopes.insert_or_assign(name, std::move(scope));
  }
  [[nodiscard]] std::any find(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_scopes.find(name);
    return it == m_scopes.end() ? std::any() : it->second;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::any> m_scopes;
};

}  // namespace arvel
