#pragma once

#include <functional>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/platform/menu.h"
#include "runtime/platform/status_item.h"
#include "runtime/platform/native_webview.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/types.h"

namespace arvel::runtime::platform {

// What the runtime posts through the proxy; opaque to the shell, which hands it back unchanged.
class UserPayload {
 public:
  virtual ~UserPayload() = default;
};

enum class StartCause { Init, Poll, WaitCancelled };

namespace shell_event {
struct NewEvents { StartCause cause; };
struct MainEventsCleared {};
struct LoopDestroyed {};
struct Opened { std::vector<std::string> urls; };
struct Reopen { bool has_visible_windows; };
struct UserEvent { std::unique_ptr<UserPayload> payload; };
struct WindowEvent { NativeWindowId window_id; ShellWindowEvent event; };
}  // namespace shell_event

using ShellEvent =
    std::variant<shell_event::NewEvents, shell_event::MainEventsCleared,
                 shell_event::LoopDestroyed, shell_event::Opened, shell_event::Reopen,
                 shell_event::UserEvent, shell_event::WindowEvent>;

// How the loop goes on after the handler returns.
class ControlFlow {
 public:
  void set_wait() {
    if (!m_exit) m_wait = true;
  }
  void set_exit(int code) {
    m_exit = true;
    m_code = code;
  }
  [[nodiscard]] bool is_exit() const { return m_exit; }
  [[nodiscard]] int exit_code() const { return m_code; }

 private:
  bool m_wait = true;
  bool m_exit = false;
  int m_code = 0;
};

// Posts payloads into the loop from any thread.
class EventLoopProxy {
 public:
  virtual ~EventLoopProxy() = default;
  // False when the loop has ended; the payload is then dropped.
  virtual bool send(std::unique_ptr<UserPayload> payload) = 0;
};

// The window shell: the event loop of the main thread and everything the runtime asks of the
// system outside one window or web view. Every member but `create_proxy` runs on the thread that
// created the loop.
class EventLoop {
 public:
  using Handler = std::function<void(ShellEvent, ControlFlow&)>;

  virtual ~EventLoop() = default;

  [[nodiscard]] virtual std::shared_ptr<EventLoopProxy> create_proxy() = 0;

  // Runs the loop, calling `handler` for every event, until the handler sets the control flow to
  // exit; delivers `LoopDestroyed` last and returns the exit code. `NewEvents(Init)` comes first.
  virtual int run_return(const Handler& handler) = 0;

  // Handles what is pending without waiting for more (the first call delivers `NewEvents(Init)`)
  // and returns; once the handler has set the control flow to exit, delivers `LoopDestroyed` and
  // returns the exit code. Lets a test drive the loop step by step.
  virtual std::optional<int> pump(const Handler& handler) = 0;

  // Windows and web views.
  [[nodiscard]] virtual std::expected<std::shared_ptr<NativeWindow>, RuntimeError> create_window(
      const WindowAttributes& attributes) = 0;
  // A web context holds the website data of the web views that share a data directory.
  [[nodiscard]] virtual std::shared_ptr<NativeWebContext> create_web_context(
      const std::optional<std::string>& data_directory, bool automation) = 0;
  // Builds a web view into `window`: as its content (filling the content area) or, when
  // `as_child`, as a child at `attributes.bounds`.
  [[nodiscard]] virtual std::expected<std::shared_ptr<NativeWebview>, RuntimeError> create_webview(
      NativeWindow& window, NativeWebContext& context, WebviewAttributes attributes,
      WebviewHandlers handlers, bool as_child) = 0;
  // The web view engine's version, when it is installed.
  [[nodiscard]] virtual std::optional<std::string> webview_version() = 0;

  // Monitors and the pointer.
  [[nodiscard]] virtual std::optional<Monitor> primary_monitor() = 0;
  [[nodiscard]] virtual std::vector<Monitor> available_monitors() = 0;
  [[nodiscard]] virtual std::expected<PhysicalPosition<double>, RuntimeError> cursor_position() = 0;

  // The application as a whole.
  virtual void set_theme(std::optional<Theme> theme) = 0;
  virtual void show_application() = 0;
  virtual void hide_application() = 0;
  virtual void set_activation_policy(ActivationPolicy policy) = 0;
  virtual void set_dock_visibility(bool visible) = 0;
  virtual void set_badge_count(std::optional<std::int64_t> count) = 0;
  virtual void set_badge_label(std::optional<std::string> label) = 0;
  virtual void set_progress_bar(ProgressBarStatus status) = 0;

  // Menus (runtime/platform/menu.h). `handlers` are set once, before the loop runs. The
  // application menu shows in every window that has no menu of its own; null removes it.
  virtual void set_menu_handlers(MenuHandlers handlers) = 0;
  virtual void set_application_menu(MenuNodePtr menu) = 0;
  // Pops `menu` up over `window` as a context menu: at `position` (physical pixels from the
  // content area's top-left corner) or at the pointer; returns without waiting for a choice.
  virtual void popup_menu(NativeWindow& window, MenuNodePtr menu,
                          std::optional<PhysicalPosition<double>> position) = 0;

  // Status items (runtime/platform/status_item.h). `on_event` receives the item's pointer events
  // on this thread. A failure carries the shell's text.
  [[nodiscard]] virtual std::expected<std::shared_ptr<NativeStatusItem>, std::string>
  create_status_item(StatusItemAttributes attributes, StatusItemEventHandler on_event) = 0;

  // Website data stores; the callbacks run on this thread, possibly later.
  virtual void fetch_data_store_identifiers(
      std::function<void(std::expected<std::vector<DataStoreIdentifier>, std::string>)> done) = 0;
  virtual void remove_data_store(const DataStoreIdentifier& id,
                                 std::function<void(std::expected<void, std::string>)> done) = 0;
};

}  // namespace arvel::runtime::platform
