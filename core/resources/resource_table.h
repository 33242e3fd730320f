#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/error.h"
#include "core/resources/resource.h"

namespace arvel {

// Resource id to shared native object, for one owner: a web view, a window or the application.
// Every operation holds the table's mutex for its own duration only; a resource's `close` runs
// after the mutex is released, so it may reach other tables or registries.
class ResourceTable {
 public:
  ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;

  // Stores `value` under a fresh random id and returns the id. An id in use is never replaced:
  // a drawn id that is taken is drawn again. A failing entropy source is fatal.
  template <typename T>
  ResourceId add(std::shared_ptr<T> value) {
    return add_resource(detail::as_resource(std::move(value)));
  }
  ResourceId add_resource(std::shared_ptr<Resource> resource);

  // The resource under `id` as a `T` (a `Resource` subtype, or a type stored through
  // `SharedResource`); `BadResourceId` when the id is absent or names another type.
  template <typename T>
  [[nodiscard]] Result<std::shared_ptr<T>> get(ResourceId id) const {
    if (auto typed = detail::resource_as<T>(get_any(id))) return typed;
    return std::unexpected(error::BadResourceId{id});
  }
  // The entry under `id` whatever its type, or null.
  [[nodiscard]] std::shared_ptr<Resource> get_any(ResourceId id) const;
  [[nodiscard]] bool contains(ResourceId id) const;

  // Removes the entry and calls its `close`; `BadResourceId` when absent.
  Result<void> close(ResourceId id);
  // Removes the entry without calling `close`; null when absent.
  std::shared_ptr<Resource> take(ResourceId id);
  // Removes every entry without calling `close`.
  void clear();

  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] std::vector<ResourceId> ids() const;

 private:
  mutable std::mutex m_mutex;
  std::map<ResourceId, std::shared_ptr<Resource>> m_entries;
};

}  // namespace arvel
