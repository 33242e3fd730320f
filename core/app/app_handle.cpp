#include "core/app/app_handle.h"

#include "core/manager/app_manager.h"
#include "core/webview/webview.h"

namespace arvel {

std::optional<Window> AppHandle::get_window(const std::string& label) const {
  return m_manager->windows().get(label);
}

std::optional<Webview> AppHandle::get_webview(const std::string& label) const {
  return m_manager->webviews().get(label);
}

std::vector<Window> AppHandle::windows() const { return m_manager->windows().all(); }

std::vector<Webview> AppHandle::webviews() const { return m_manager->webviews().all(); }

StateManager& AppHandle::state_manager() const { return m_manager->state(); }

Result<void> AppHandle::run_on_main_thread(std::move_only_function<void()> task) const {
  if (auto sent = m_runtime.run_on_main_thread(std::move(task)); !sent) {
    return std::unexpected(Error(sent.error()));
  }
  return {};
}

Result<void> AppHandle::request_exit(std::int32_t code) const {
  if (auto sent = m_runtime.request_exit(code); !sent) return std::unexpected(Error(sent.error()));
  return {};
}

void AppHandle::cleanup_before_exit() const {
  // Tray icons and resource tables join the manager as their command sets are built; until then
  // there is nothing to release here.
}

}  // namespace arvel
