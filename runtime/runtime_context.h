#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/platform/event_loop.h"
#include "runtime/platform/shell.h"
#include "runtime/window_wrapper.h"

namespace arvel::runtime {

// Native window id of the shell to runtime window id. Lock order: taken alone.
class WindowIdStore {
 public:
  void insert(platform::NativeWindowId native, WindowId id);
  [[nodiscard]] std::optional<WindowId> get(platform::NativeWindowId native);
  void remove(platform::NativeWindowId native);

 private:
  std::mutex m_mutex;
  std::map<platform::NativeWindowId, WindowId> m_ids;
};

// The state every handle and dispatcher shares. The event loop and the windows map are touched
// only on the main thread; everything else may be used from any thread.
class RuntimeContext : public std::enable_shared_from_this<RuntimeContext> {
 public:
  RuntimeContext(platform::Shell& shell, std::shared_ptr<platform::EventLoopProxy> proxy,
                 bool webview_runtime_installed);

  [[nodiscard]] bool is_main_thread() const { return std::this_thread::get_id() == m_main_thread; }
  [[nodiscard]] std::thread::id main_thread_id() const { return m_main_thread; }
  [[nodiscard]] platform::EventLoopProxy& proxy() const { return *m_proxy; }
  [[nodiscard]] WindowIdStore& window_id_store() { return m_window_id_store; }
  [[nodiscard]] const std::shared_ptr<WebContextStore>& web_context_store() const {
    return m_web_context_store;
  }
  [[nodiscard]] bool webview_runtime_installed() const { return m_webview_runtime_installed; }

  WindowId next_window_id() { return m_next_window_id.fetch_add(1); }
  WebviewId next_webview_id() { return m_next_webview_id.fetch_add(1); }
  ListenerId next_window_listener_id() { return m_next_window_listener_id.fetch_add(1); }
  ListenerId next_webview_listener_id() { return m_next_webview_listener_id.fetch_add(1); }

  // Ends the process with a message naming `what` when called off the main thread. The check
  // holds in every build.
  void require_main_thread(const char* what) const;

  // Main thread only (checked).
  [[nodiscard]] platform::Shell& shell();
  [[nodiscard]] std::map<WindowId, WindowWrapper>& windows();

 private:
  std::thread::id m_main_thread;
  platform::Shell* m_shell;
  std::shared_ptr<platform::EventLoopProxy> m_proxy;
  WindowIdStore m_window_id_store;
  std::shared_ptr<WebContextStore> m_web_context_store = std::make_shared<WebContextStore>();
  std::atomic<std::uint32_t> m_next_window_id{0};
  std::atomic<std::uint32_t> m_next_webview_id{0};
  std::atomic<std::uint32_t> m_next_window_listener_id{0};
  std::atomic<std::uint32_t> m_next_webview_listener_id{0};
  bool m_webview_runtime_installed;
  std::map<WindowId, WindowWrapper> m_windows;
};

}  // namespace arvel::runtime
