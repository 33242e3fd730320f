#pragma once

#include <optional>
#include <string>

#include "core/menu/menu.h"
#include "core/webview/webview_builder.h"
#include "core/window/window.h"

namespace arvel {

// Builds a window, alone or together with the web view that fills it.
class WindowBuilder {
 public:
  WindowBuilder(AppHandle app, std::string label);
  // The window keys of a configuration entry.
  [[nodiscard]] static WindowBuilder from_config(AppHandle app, const config::WindowConfig& config);

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(double width, double height);
  WindowBuilder& center();
  WindowBuilder& with_webview(WebviewBuilder webview);
  // The window's own menu, shown instead of the application menu once the window is built.
  WindowBuilder& menu(Menu menu);
  // Called with the window for every menu activation (see `Window::on_menu_event`).
  WindowBuilder& on_menu_event(WindowMenuEventListener listener);
  // Makes the window a child of `parent` (on the GTK shell: transient for it). A window read from
  // the configuration names its parent by label (`parent`); building fails when no window has it.
  WindowBuilder& parent(const Window& parent);
  [[nodiscard]] runtime::platform::WindowAttributes& attributes() { return m_attributes; }

  // Creates the window (and its web view), registers both and tells the plugins.
  [[nodiscard]] Result<Window> build();

 private:
  AppHandle m_app;
  std::string m_label;
  runtime::platform::WindowAttributes m_attributes;
  bool m_center = false;
  std::optional<runtime::Size> m_prevent_overflow;
  std::optional<WebviewBuilder> m_webview;
  std::optional<Menu> m_menu;
  WindowMenuEventListener m_menu_listener;
  std::optional<std::string> m_parent;  // label
};

}  // namespace arvel
