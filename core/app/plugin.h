#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/app/error.h"
#include "core/app/run_event.h"
#include "runtime/pending.h"
#include "runtime/platform/native_webview.h"
#include "utils/url.h"

namespace arvel {

class AppHandle;
class Window;
class Webview;
struct Invoke;
class CommandSet;

// What a page load reports to plugins.
struct PageLoadPayload {
  Url url;
  runtime::platform::PageLoadEvent event;
};

// A plugin: a named set of commands and hooks. The hooks are called in this order of the
// interface's life: `initialize` once the application is being built, the script hooks when a
// web view is prepared, then the window, web-view, navigation, page-load and run-event hooks, and
// `extend_api` for every command addressed to the plugin.
class Plugin {
 public:
  virtual ~Plugin() = default;

  [[nodiscard]] virtual std::string name() const = 0;
  // `config` is the plugin's entry of the configuration's plugins map, or null.
  virtual Result<void> initialize(const AppHandle& app, const nlohmann::json& config);
  // Scripts added to every page, each with its frame flag, after the bridge's own.
  [[nodiscard]] virtual std::optional<runtime::InitializationScript> initialization_script() const;
  [[nodiscard]] virtual std::optional<runtime::InitializationScript> initialization_script_2()
      const;
  virtual void window_created(const Window& window);
  virtual void webview_created(const Webview& webview);
  // Whether a web view may navigate to `url`.
  virtual bool on_navigation(const Webview& webview, const Url& url);
  virtual void on_page_load(const Webview& webview, const PageLoadPayload& payload);
  virtual void on_event(const AppHandle& app, const RunEvent& event);
  // Handles a command addressed to this plugin; false when it has no such command.
  virtual bool extend_api(Invoke& invoke);
  // The commands this plugin declares, for the page bindings; null when it does not say.
  [[nodiscard]] virtual const CommandSet* commands() const;
};

}  // namespace arvel
