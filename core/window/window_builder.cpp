#include "core/window/window_builder.h"

#include <fmt/format.h>

#include "core/event/builtin_events.h"
#include "core/manager/app_manager.h"
#include "core/manager/window_manager.h"
#include "utils/image/rgba_icon.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel {

WindowBuilder::WindowBuilder(AppHandle app, std::string label)
    : m_app(std::move(app)), m_label(std::move(label)) {
  m_attributes.title = config::default_title();
}

namespace {

// Web-view keys for the engines of other systems. With the OS name "macos" and WebKit underneath
// none of them does anything; a key asking for something other than its default says so.
void warn_about_inert_webview_keys(const config::WindowConfig& config) {
  constexpr const char* target = "arvel::window";
  if (config.use_https_scheme) {
    log::warn(target,
              "useHttpsScheme: custom schemes keep their own URLs where the OS is \"macos\"; "
              "the key has no effect");
  }
  if (config.browser_extensions_enabled) {
    log::warn(target,
              "browserExtensionsEnabled: WebKit has no browser extensions; the key has no "
              "effect");
  }
  if (config.disable_input_accessory_view) {
    log::warn(target,
              "disableInputAccessoryView: this desktop shows no input accessory view "
              "above the keyboard; the key has no effect");
  }
  if (config.scroll_bar_style != config::ScrollBarStyle::Default) {
    log::warn(target,
              "scrollBarStyle: WebKit draws the scroll bars of GTK's theme; the key has "
              "no effect");
  }
}

}  // namespace

WindowBuilder WindowBuilder::from_config(AppHandle app, const config::WindowConfig& config) {
  warn_about_inert_webview_keys(config);
  WindowBuilder builder(std::move(app), config.label);
  builder.m_attributes = runtime::PendingWindow::attributes_from_config(config);
  builder.m_center = config.center;
  builder.m_prevent_overflow = runtime::PendingWindow::prevent_overflow_from_config(config);
  builder.m_parent = config.parent;
  return builder;
}

WindowBuilder& WindowBuilder::title(std::string title) {
  m_attributes.title = std::move(title);
  return *this;
}

WindowBuilder& WindowBuilder::inner_size(double width, double height) {
  m_attributes.inner_size = runtime::Size{runtime::LogicalSize{width, height}};
  return *this;
}

WindowBuilder& WindowBuilder::center() {
  m_center = true;
  return *this;
}

WindowBuilder& WindowBuilder::with_webview(WebviewBuilder webview) {
  m_webview = std::move(webview);
  return *this;
}

WindowBuilder& WindowBuilder::menu(Menu menu) {
  m_menu = std::move(menu);
  return *this;
}

WindowBuilder& WindowBuilder::on_menu_event(WindowMenuEventListener listener) {
  m_menu_listener = std::move(listener);
  return *this;
}

WindowBuilder& WindowBuilder::parent(const Window& parent) {
  m_parent = parent.label();
  return *this;
}

Result<Window> WindowBuilder::build() {
  AppManager& manager = m_app.manager();
  auto created = ARVEL_TRY(runtime::PendingWindow::create(m_attributes, m_label));
  runtime::PendingWindow pending = std::move(created);
  pending.center = m_center;
  pending.prevent_overflow = m_prevent_overflow;

  if (manager.windows().contains(m_label)) {
    return std::unexpected(error::WindowLabelAlreadyExists{m_label});
  }
  if (m_parent) {
    auto parent = manager.windows().get(*m_parent);
    if (!parent) {
      return std::unexpected(error::Anyhow{fmt::format("parent window `{}` not found", *m_parent)});
    }
    pending.parent = parent->id();
  }
  if (!pending.attributes.icon && manager.windows().default_icon()) {
    auto icon = to_rgba_icon(*manager.windows().default_icon());
    if (!icon) {
      return std::unexpected(Error(runtime::RuntimeError(runtime::RuntimeError::Kind::InvalidIcon,
                                                         icon.error().message())));
    }
    pending.attributes.icon =
        runtime::platform::RgbaImage{std::move(icon->rgba), icon->width, icon->height};
  }

  if (m_webview) {
    auto webview = ARVEL_TRY(m_webview->into_pending_webview(m_app, m_label));
    pending.webview = std::move(webview);
  }

  auto detached = ARVEL_TRY(m_app.runtime().create_window(std::move(pending)));
  std::optional<runtime::DetachedWebview> detached_webview = std::move(detached.webview);
  const bool use_https_scheme = detached.use_https_scheme;

  // Attach: forward the window's events to the event bus, register the window (replacing an
  // entry another build may have made meanwhile), tell the plugins, then announce it from the
  // main thread.
  Window window(std::move(detached), m_app);
  forward_window_events(window);
  manager.windows().insert(window);
  manager.plugins().window_created(window);
  // A failure to post means the loop has ended; there is nobody left to tell.
  (void)m_app.run_on_main_thread([manager = m_app.manager_ptr(), label = m_label] {
    (void)announce_window_created(*manager, label);
  });

  if (detached_webview) attach_webview(window, std::move(*detached_webview), use_https_scheme);
  // The window exists by now: a menu that cannot be shown is reported, the window kept.
  if (m_menu) {
    if (auto shown = window.set_menu(*m_menu); !shown) {
      log::error("arvel::manager", "failed to set the menu of window `{}`: {}", m_label,
                 shown.error().message());
    }
  }
  if (m_menu_listener) window.on_menu_event(std::move(m_menu_listener));
  return window;
}

}  // namespace arvel
