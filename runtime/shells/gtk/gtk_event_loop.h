#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/event_loop.h"
#include "runtime/shells/gtk/event_queue.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/gtk_event_loop_proxy.h"
#include "runtime/shells/gtk/gtk_menu_presenter.h"

namespace arvel::runtime::gtk {

// The GTK main loop of the process's main thread. Signal handlers of windows and web views queue
// their events; the loop hands them to its handler after each turn of the main context, never
// from inside a handler of its own.
class GtkEventLoop final : public platform::EventLoop {
 public:
  GtkEventLoop();
  ~GtkEventLoop() override;

  [[nodiscard]] std::shared_ptr<platform::EventLoopProxy> create_proxy() override;
  int run_return(const Handler& handler) override;
  std::optional<int> pump(const Handler& handler) override;

  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeWindow>, RuntimeError> create_window(
      const platform::WindowAttributes& attributes) override;
  [[nodiscard]] std::shared_ptr<platform::NativeWebContext> create_web_context(
      const std::optional<std::string>& data_directory, bool automation) override;
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError>
  create_webview(platform::NativeWindow& window, platform::NativeWebContext& context,
                 platform::WebviewAttributes attributes, platform::WebviewHandlers handlers,
                 bool as_child) override;
  [[nodiscard]] std::optional<std::string> webview_version() override;

  [[nodiscard]] std::optional<platform::Monitor> primary_monitor() override;
  [[nodiscard]] std::vector<platform::Monitor> available_monitors() override;
  [[nodiscard]] std::expected<PhysicalPosition<double>, RuntimeError> cursor_position() override;

  void set_theme(std::optional<platform::Theme> theme) override;
  void show_application() override;
  void hide_application() override;
  void set_activation_policy(platform::ActivationPolicy policy) override;
  void set_dock_visibility(bool visible) override;
  void set_badge_count(std::optional<std::int64_t> count) override;
  void set_badge_label(std::optional<std::string> label) override;
  void set_progress_bar(platform::ProgressBarStatus status) override;

  void set_menu_handlers(platform::MenuHandlers handlers) override;
  void set_application_menu(platform::MenuNodePtr menu) override;
  void popup_menu(platform::NativeWindow& window, platform::MenuNodePtr menu,
                  std::optional<PhysicalPosition<double>> position) override;

  // Defined with the status item (gtk_status_item.cpp).
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeStatusItem>, std::string>
  create_status_item(platform::StatusItemAttributes attributes,
                     platform::StatusItemEventHandler on_event) override;

  void fetch_data_store_identifiers(
      std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
          done) override;
  void remove_data_store(const platform::DataStoreIdentifier& id,
                         std::function<void(std::expected<void, std::string>)> done) override;

  // What presents the menus: menu bars, popups, and menus of other owners (status items).
  [[nodiscard]] GtkMenuPresenter& menus() const { return *m_menus; }

  // Application state with no Linux equivalent, kept for those who ask.
  [[nodiscard]] platform::ActivationPolicy activation_policy() const { return m_activation_policy; }
  [[nodiscard]] bool dock_visible() const { return m_dock_visible; }
  [[nodiscard]] std::optional<std::int64_t> badge_count() const { return m_badge_count; }
  [[nodiscard]] std::optional<std::string> badge_label() const { return m_badge_label; }
  [[nodiscard]] platform::ProgressBarStatus progress_bar() const { return m_progress_bar; }

 private:
  void start(const Handler& handler);
  // Hands every queued event to the handler; true when there was one.
  bool deliver_queued(const Handler& handler);
  void deliver(const Handler& handler, platform::ShellEvent event);
  [[nodiscard]] bool exit_requested();
  int finish(const Handler& handler);

  std::shared_ptr<EventQueue> m_events;
  std::shared_ptr<ProxyTarget> m_proxy_target;
  platform::ControlFlow m_control_flow;
  bool m_started = false;
  bool m_delivering = false;
  std::optional<int> m_exit_code;

  // Windows hidden by `hide_application`, shown again by `show_application`.
  std::vector<GObjectPtr<GtkWindow>> m_hidden_windows;
  platform::ActivationPolicy m_activation_policy = platform::ActivationPolicy::Regular;
  bool m_dock_visible = true;
  std::optional<std::int64_t> m_badge_count;
  std::optional<std::string> m_badge_label;
  platform::ProgressBarStatus m_progress_bar;
  // Watches the menu model for as long as the loop lives.
  std::shared_ptr<GtkMenuPresenter> m_menus;
};

}  // namespace arvel::runtime::gtk
