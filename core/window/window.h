#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/app/app_handle.h"
#include "runtime/pending.h"

namespace arvel {

class Webview;

// A window of the application. Cheap to copy; copies share state.
class Window {
 public:
  Window(runtime::DetachedWindow detached, AppHandle app);

  [[nodiscard]] const std::string& label() const { return m_inner->detached.label; }
  [[nodiscard]] runtime::WindowId id() const { return m_inner->detached.id; }
  [[nodiscard]] const runtime::WindowDispatch& dispatcher() const {
    return m_inner->detached.dispatcher;
  }
  [[nodiscard]] const AppHandle& app_handle() const { return m_inner->app; }

  // The registered web views whose window this is.
  [[nodiscard]] std::vector<Webview> webviews() const;
  // True when every web view of the window bears the window's label (or there is none).
  [[nodiscard]] bool is_webview_window() const;

  friend bool operator==(const Window& a, const Window& b) { return a.m_inner == b.m_inner; }

 private:
  struct Inner {
    runtime::DetachedWindow detached;
    AppHandle app;
  };
  std::shared_ptr<Inner> m_inner;
};

}  // namespace arvel
