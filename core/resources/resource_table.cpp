/*
 * Keeps a mutex-guarded map from random ids to shared resources. `add_resource` inserts, `get_any`
 * and `contains` read, and `take`, `close` and `clear` remove. `close` is built on `take`, so the
 * entry leaves the map under the lock before the resource's own `close` runs unlocked.
 */
#include "core/resources/resource_table.h"

#include "utils/entropy.h"
#include "utils/fatal.h"

namespace arvel {

ResourceId ResourceTable::add_resource(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(m_mutex);
  // try_emplace leaves an existing entry untouched and reports false, so a colliding id only loops
  // for another draw. The lock is held across draw and insert, so no other `add` can take the same
  // id in between.
  for (;;) {
    auto id = entropy::next_u32();
    if (!id) fatal("failed to get random bytes");
    if (m_entries.try_emplace(*id, resource).second) return *id;
  }
}

std::shared_ptr<Resource> ResourceTable::get_any(ResourceId id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(id);
  return it == m_entries.end() ? nullptr : it->second;
}

bool ResourceTable::contains(ResourceId id) const {
  std::lock_guard lock(m_mutex);
  return m_entries.contains(id);
}

Result<void> ResourceTable::close(ResourceId id) {
  auto resource = take(id);
  if (!resource) return std::unexpected(error::BadResourceId{id});
  resource->close();
  return {};
}

std::shared_ptr<Resource> ResourceTable::take(ResourceId id) {
  std::lock_guard lock(m_mutex);
  auto node = m_entries.extract(id);
  return node ? std::move(node.mapped()) : nullptr;
}

void ResourceTable::clear() {
  std::map<ResourceId, std::shared_ptr<Resource>> entries;
  {
    std::lock_guard lock(m_mutex);
    entries.swap(m_entries);
  }
  // Destroyed outside the lock: a resource's destructor may reach another table.
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

std::vector<ResourceId> ResourceTable::ids() const {
  std::lock_guard lock(m_mutex);
  std::vector<ResourceId> ids;
  ids.reserve(m_entries.size());
  for (const auto& [id, resource] : m_entries) ids.push_back(id);
  return ids;
}

}  // namespace arvel
