#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/events.h"
#include "runtime/ids.h"
#include "runtime/platform/native_webview.h"
#include "runtime/platform/native_window.h"

namespace arvel::runtime {

// Listener id to callback. Listeners are added from any thread (always by a posted message) and
// called on the main thread from a copy of the map, taken under its lock and released before the
// first call. Lock order: taken alone.
template <typename Listener>
struct ListenerMap {
  std::mutex mutex;
  std::map<ListenerId, Listener> listeners;
};
using WindowListeners = ListenerMap<WindowEventListener>;
using WebviewListeners = ListenerMap<WebviewEventListener>;

// Auto-resize bounds: fractions of the window's logical inner size.
struct WebviewBounds {
  float x_rate = 0, y_rate = 0, width_rate = 0, height_rate = 0;
  friend bool operator==(const WebviewBounds&, const WebviewBounds&) = default;
};

// Data directory to the web context of the web views that use it and their labels.
// Lock order: taken alone.
class WebContextStore {
 public:
  struct Entry {
    std::shared_ptr<platform::NativeWebContext> context;
    std::set<std::string> labels;
  };
  using Key = std::optional<std::string>;

  std::mutex& mutex() { return m_mutex; }
  // Callers hold `mutex()`.
  std::map<Key, Entry>& entries() { return m_entries; }

  // Takes `label` out of its context's label set; an emptied set removes the context.
  void release(const Key& key, const std::string& label);
  [[nodiscard]] std::size_t size();
  [[nodiscard]] std::optional<std::set<std::string>> labels(const Key& key);

 private:
  std::mutex m_mutex;
  std::map<Key, Entry> m_entries;
};

// Holds a web view's place in its web context; the last holder's release takes the label out.
class WebContextMembership {
 public:
  WebContextMembership(std::weak_ptr<WebContextStore> store, WebContextStore::Key key,
                       std::string label)
      : m_store(std::move(store)), m_key(std::move(key)), m_label(std::move(label)) {}
  ~WebContextMembership() {
    if (auto store = m_store.lock()) store->release(m_key, m_label);
  }
  WebContextMembership(const WebContextMembership&) = delete;
  WebContextMembership& operator=(const WebContextMembership&) = delete;
  [[nodiscard]] const WebContextStore::Key& key() const { return m_key; }

 private:
  std::weak_ptr<WebContextStore> m_store;
  WebContextStore::Key m_key;
  std::string m_label;
};

// One live web view, owned by its window's list.
struct WebviewWrapper {
  std::string label;
  WebviewId id = 0;
  std::shared_ptr<platform::NativeWebview> webview;
  // Shared with the web view's dispatchers and drag-drop handler; reparenting updates it.
  std::shared_ptr<SharedWindowId> window_id;
  std::shared_ptr<WebContextMembership> context_membership;
  std::shared_ptr<WebviewListeners> listeners = std::make_shared<WebviewListeners>();
  // Guarded by its own mutex: the resize handler reads it, commands set it.
  std::shared_ptr<std::pair<std::mutex, std::optional<WebviewBounds>>> auto_resize =
      std::make_shared<std::pair<std::mutex, std::optional<WebviewBounds>>>();
  // Whether it fills its window's content area (created with the window) rather than being a
  // child at its own bounds.
  bool is_content = true;
};

// One live window, owned by the windows map.
struct WindowWrapper {
  std::string label;
  // Emptied when the window closes, before its entry leaves the map.
  std::shared_ptr<platform::NativeWindow> window;
  std::vector<WebviewWrapper> webviews;
  std::shared_ptr<WindowListeners> listeners = std::make_shared<WindowListeners>();
  // Set once a web view is added to the window after its creation.
  bool has_children = false;
};

}  // namespace arvel::runtime
