#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/app_chrome.h"
#include "runtime/platform/event_loop.h"
#include "runtime/platform/shell.h"
#include "runtime/platform/web_engine.h"
#include "runtime/platform/window_system.h"
#include "runtime/shells/headless/headless_desktop.h"
#include "runtime/shells/headless/headless_options.h"
#include "runtime/shells/headless/headless_status_item.h"
#include "runtime/shells/headless/headless_web_context.h"
#include "runtime/shells/headless/headless_webview.h"
#include "runtime/shells/headless/headless_window.h"

namespace arvel::runtime::headless {

// The headless shell: one simulated desktop that is the loop, the window system, the chrome and
// the web engine at once. Its loop runs on the thread that created it. Events are handled in
// the order they were queued: payloads posted through a proxy (from any thread) and the events
// windows raise. The first pass starts with `NewEvents(Init)`; a pass runs until the queue is
// empty, including what the handler queues meanwhile, and ends with `MainEventsCleared`. Once the
// handler sets the control flow to exit, the rest of the queue is dropped, `LoopDestroyed` is
// delivered and proxies refuse further payloads.
//
// Besides the platform interface it holds the application-wide state for tests to read and
// the entry points through which a test acts as the user or the system would.
class HeadlessShell final : public platform::Shell,
                            public platform::EventLoop,
                            public platform::WindowSystem,
                            public platform::AppChrome,
                            public platform::WebEngine {
 public:
  [[nodiscard]] static std::unique_ptr<HeadlessShell> create(HeadlessOptions options = {});
  // Ends the loop for proxies: their later payloads are refused.
  ~HeadlessShell() override;
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  // Shell: this object is every part.
  [[nodiscard]] platform::EventLoop& loop() override { return *this; }
  [[nodiscard]] platform::WindowSystem& window_system() override { return *this; }
  [[nodiscard]] platform::AppChrome& chrome() override { return *this; }
  [[nodiscard]] platform::WebEngine& web() override { return *this; }

  // EventLoop.
  [[nodiscard]] std::shared_ptr<platform::EventLoopProxy> create_proxy() override;
  int run_return(const Handler& handler) override;
  std::optional<int> pump(const Handler& handler) override;

  // WindowSystem.
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeWindow>, RuntimeError> create_window(
      const platform::WindowAttributes& attributes) override;
  [[nodiscard]] std::optional<platform::Monitor> primary_monitor() override;
  [[nodiscard]] std::vector<platform::Monitor> available_monitors() override;
  [[nodiscard]] std::expected<PhysicalPosition<double>, RuntimeError> cursor_position() override;

  // AppChrome; the dock and badge are the base's kept state (`dock()`).
  void show_application() override;
  void hide_application() override;
  void set_theme(std::optional<platform::Theme> theme) override;
  void set_menu_handlers(platform::MenuHandlers handlers) override;
  void set_application_menu(platform::MenuNodePtr menu) override;
  void popup_menu(platform::NativeWindow& window, platform::MenuNodePtr menu,
                  std::optional<PhysicalPosition<double>> position) override;
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeStatusItem>, std::string>
  create_status_item(platform::StatusItemAttributes attributes,
                     platform::StatusItemEventHandler on_event) override;

  // WebEngine.
  [[nodiscard]] std::optional<std::string> version() override;
  [[nodiscard]] std::shared_ptr<platform::NativeWebContext> create_web_context(
      const std::optional<std::string>& data_directory, bool automation) override;
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError>
  create_webview(platform::NativeWindow& window, platform::NativeWebContext& context,
                 platform::WebviewAttributes attributes, platform::WebviewHandlers handlers,
                 bool as_child) override;
  // A store's directory is "<root>/<identifier>" (no directory is made); the store exists once
  // a web context of that directory was made. Fetch and remove answer when the loop next runs,
  // as the system's data-store interface answers later; a store a live web context uses is not
  // removed.
  void set_data_store_root(std::string directory) override;
  [[nodiscard]] std::optional<std::string> data_store_directory(
      const platform::DataStoreIdentifier& id) const override;
  void fetch_data_store_identifiers(
      std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
          done) override;
  void remove_data_store(const platform::DataStoreIdentifier& id,
                         std::function<void(std::expected<void, std::string>)> done) override;

  // Application-wide state, for tests.
  [[nodiscard]] bool has_ended() const { return m_exit_code.has_value(); }
  [[nodiscard]] std::optional<platform::Theme> app_theme() const;
  [[nodiscard]] bool is_application_hidden() const;
  [[nodiscard]] std::vector<platform::DataStoreIdentifier> data_stores() const;

  // The open windows, in the order they were made; a window by native id (none once closed).
  [[nodiscard]] std::vector<std::shared_ptr<HeadlessWindow>> windows() const;
  [[nodiscard]] std::shared_ptr<HeadlessWindow> window(platform::NativeWindowId id) const;

  // Menus as the user sees them: the application menu and the last context menu popped up.
  struct Popup {
    platform::NativeWindowId window = 0;
    platform::MenuNodePtr menu;
    std::optional<PhysicalPosition<double>> position;
  };
  [[nodiscard]] platform::MenuNodePtr application_menu() const;
  [[nodiscard]] std::optional<Popup> last_popup() const;
  // The status items in the status area now, oldest first; one by id (null when there is none).
  [[nodiscard]] std::vector<std::shared_ptr<HeadlessStatusItem>> status_items() const;
  [[nodiscard]] std::shared_ptr<HeadlessStatusItem> status_item(const std::string& id) const;

  // What a test sets up or does as the user or the system.
  // Clicks the first enabled item with `id` in a menu on screen (a window's menu, the application
  // menu, the last context menu): a check item toggles, a predefined item performs its action (Quit
  // asks the program to quit), any other item is reported. False when no such item is shown.
  bool activate_menu_item(const std::string& id);
  void add_data_store(const platform::DataStoreIdentifier& id);
  void set_fail_create_window(bool fail);
  void set_fail_create_webview(std::optional<std::string> cause);
  void set_cursor_position(std::optional<PhysicalPosition<double>> position);
  // The system appearance changes; windows that follow it raise a theme change.
  void set_system_theme(platform::Theme theme);
  // Files or URLs handed to the application, and a click on its Dock icon.
  void simulate_open_urls(std::vector<std::string> urls);
  void simulate_reopen();

 private:
  explicit HeadlessShell(HeadlessOptions options);
  // Delivers what is queued (and `NewEvents(Init)` first on the first pass); the exit code once
  // the loop has ended.
  std::optional<int> iterate(const Handler& handler);
  // Calls the handler; ends the loop when it set exit.
  bool deliver(const Handler& handler, platform::ShellEvent event);
  int finish(const Handler& handler);

  HeadlessOptions m_options;
  std::shared_ptr<HeadlessDesktop> m_desktop;
  std::optional<std::string> m_data_store_root;
  // The web contexts of the stores, by identifier.
  std::map<platform::DataStoreIdentifier, std::weak_ptr<platform::NativeWebContext>>
      m_store_contexts;
  platform::ControlFlow m_control_flow;
  bool m_started = false;
  std::optional<int> m_exit_code;
  platform::MenuHandlers m_menu_handlers;
  platform::MenuNodePtr m_application_menu;
  std::optional<Popup> m_last_popup;
  std::vector<std::weak_ptr<HeadlessStatusItem>> m_status_items;
};

}  // namespace arvel::runtime::headless
