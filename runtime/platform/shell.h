#pragma once

// A shell: what the runtime asks of the desktop, in four parts. A shell is created on the main
// thread and used there; only the loop's proxy is used from other threads.
namespace arvel::runtime::platform {

class EventLoop;
class WindowSystem;
class AppChrome;
class WebEngine;

class Shell {
 public:
  virtual ~Shell() = default;

  // The loop and posting into it.
  [[nodiscard]] virtual EventLoop& loop() = 0;
  // Windows, monitors and the pointer.
  [[nodiscard]] virtual WindowSystem& window_system() = 0;
  // Dock, badge, application menu, context menus and status items.
  [[nodiscard]] virtual AppChrome& chrome() = 0;
  // Web views and their website data.
  [[nodiscard]] virtual WebEngine& web() = 0;
};

}  // namespace arvel::runtime::platform
