/*
 * Implements the locked window-id and web-context stores that any thread may use, and the runtime
 * context, which reaches its shell and windows map only from the thread that built it. Each store
 * method holds its own mutex for the whole call, so a lookup never sees an insert or removal half
 * done.
 */
#include "runtime/runtime_context.h"

#include <fmt/format.h>

#include "utils/fatal.h"

namespace arvel::runtime {

void WindowIdStore::insert(platform::NativeWindowId native, WindowId id) {
  std::lock_guard lock(m_mutex);
  m_ids[native] = id;
}

std::optional<WindowId> WindowIdStore::get(platform::NativeWindowId native) {
  std::lock_guard lock(m_mutex);
  auto it = m_ids.find(native);
  if (it == m_ids.end()) return std::nullopt;
  return it->second;
}

void WindowIdStore::remove(platform::NativeWindowId native) {
  std::lock_guard lock(m_mutex);
  m_ids.erase(native);
}

// Drops one label's use of a context, and drops the entry with its last label, so size() counts
// only contexts still in use. An unknown key or label changes nothing.
void WebContextStore::release(const Key& key, const std::string& label) {
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return;
  it->second.labels.erase(label);
  if (it->second.labels.empty()) m_entries.erase(it);
}

std::size_t WebContextStore::size() {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

// Returns the label set by value, taken under the lock, so the caller can read it while other
// threads change the entry.
std::optional<std::set<std::string>> WebContextStore::labels(const Key& key) {
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return std::nullopt;
  return it->second.labels;
}

// The constructing thread becomes the main thread, and require_main_thread compares every later
// caller against it, so the context must be built on the loop's thread.
RuntimeContext::RuntimeContext(platform::Shell& shell,
                               std::shared_ptr<platform::EventLoopProxy> proxy,
                               bool webview_runtime_installed)
    : m_main_thread(std::this_thread::get_id()),
      m_shell(&shell),
      m_proxy(std::move(proxy)),
      m_webview_runtime_installed(webview_runtime_installed) {}

void RuntimeContext::require_main_thread(const char* what) const {
  if (!is_main_thread()) fatal(fmt::format("{} is used on the main thread only", what));
}

platform::Shell& RuntimeContext::shell() {
  require_main_thread("the shell");
  return *m_shell;
}

std::map<WindowId, WindowWrapper>& RuntimeContext::windows() {
  require_main_thread("the windows map");
  return m_windows;
}

}  // namespace arvel::runtime
