#pragma once

#include <optional>
#include <utility>

#include "utils/acl/remote_url_pattern.h"

namespace arvel::acl {

// Where a caller's page must come from for a grant to apply: the application's own content
// (local), or a remote origin matching a URL pattern.
class ExecutionContext {
 public:
  [[nodiscard]] static ExecutionContext local() { return ExecutionContext(std::nullopt); }
  [[nodiscard]] static ExecutionContext remote(RemoteUrlPattern pattern) {
    return ExecutionContext(std::move(pattern));
  }

  [[nodiscard]] bool is_local() const { return !m_remote; }
  // The pattern of a remote context; nothing for a local one.
  [[nodiscard]] const RemoteUrlPattern* remote_pattern() const {
    return m_remote ? &*m_remote : nullptr;
  }

  friend bool operator==(const ExecutionContext&, const ExecutionContext&) = default;

 private:
  explicit ExecutionContext(std::optional<RemoteUrlPattern> remote) : m_remote(std::move(remote)) {}
  std::optional<RemoteUrlPattern> m_remote;
};

}  // namespace arvel::acl
