/*
 * Builds the scripts injected into pages by filling embedded JavaScript templates. The start-up
 * group goes through `rendered_at_start`, which turns any rendering failure into a fatal stop. The
 * per-web-view group returns `RenderResult`, so a caller can fail a single web view.
 * `bundle_script` composes the pattern, IPC, core and event-dispatch pieces and stops at the first
 * failure.
 */
#include "core/scripts/initialization_scripts.h"

#include <utility>

#include <fmt/format.h>

#include "core/scripts/embedded_scripts.h"
#include "core/scripts/event_scripts.h"
#include "runtime/platform/menu.h"
#include "utils/fatal.h"

namespace arvel::scripts {

namespace {

// A script of the compiled-in set that must render; failing to is a broken invariant.
std::string rendered_at_start(RenderResult script, std::string_view name) {
  // A failed render ends the process with the script's name and the codec's message; on success
  // the text is moved out of the result.
  if (!script) fatal(fmt::format("failed to render the {} script: {}", name, script.error()));
  return std::move(*script);
}

}  // namespace

std::string invoke_script(std::string_view invoke_key) {
  // The IPC processor is spliced in as raw code. The OS name, fetch command and key go through
  // value fields, which become JSON.parse expressions in the page.
  return rendered_at_start(
      Template(js::invoke())
          .raw("process_ipc_message_fn", std::string(js::process_ipc_message()))
          .value("os_name", k_os_name)
          .value("fetch_channel_data_command", k_fetch_channel_data_command)
          .value("invoke_key", invoke_key)
          .render(),
      "invoke");
}

std::string drag_script() {
  return rendered_at_start(Template(js::drag()).value("os_name", k_os_name).render(),
                           "drag-region");
}

std::string path_script() {
  return rendered_at_start(Template(js::path())
                               .value("sep", k_path_separator)
                               .value("delimiter", k_path_delimiter)
                               .render(),
                           "path plugin");
}

// The print and bootstrap scripts have no placeholders and are copied as they are.
std::string print_script() {
  return std::string(js::print());
}

// The unlisten function text is inserted raw, so the event plugin holds a callable function rather
// than a string.
std::string event_plugin_script() {
  return rendered_at_start(Template(js::event_plugin())
                               .raw("unregister_listener_function", unlisten_function())
                               .render(),
                           "event plugin");
}

std::string bootstrap_script() {
  return std::string(js::bootstrap());
}

RenderResult metadata_script(std::string_view window_label, std::string_view webview_label) {
  // Labels are encoded as JSON string literals and inserted raw, so the page sees plain string
  // constants rather than parse calls. The first label that fails to encode returns its error.
  auto window = json_string_literal(window_label);
  if (!window) return window;
  auto webview = json_string_literal(webview_label);
  if (!webview) return webview;
  return Template(js::metadata())
      .raw("window_label", std::move(*window))
      .raw("webview_label", std::move(*webview))
      .render();
}

RenderResult zoom_hotkeys_script() {
  return Template(js::zoom_hotkeys())
      .value("os_name", k_os_name)
      .value("command_key", runtime::platform::k_command_key_event_property)
      .render();
}

RenderResult event_dispatch_script() {
  auto function = json_string_literal(k_listeners_function_name);
  if (!function) return function;
  auto object = json_string_literal(k_listeners_object_name);
  if (!object) return object;
  return Template(js::event_dispatch())
      .raw("function_name", std::move(*function))
      .raw("listeners_object_name", std::move(*object))
      .render();
}

RenderResult pattern_script(const nlohmann::json& pattern) {
  return Template(js::pattern()).value("pattern", pattern).render();
}

RenderResult ipc_script(std::string_view isolation_origin) {
  return Template(js::ipc()).value("isolation_origin", isolation_origin).render();
}

RenderResult core_script(std::string_view protocol_scheme, std::string_view invoke_key) {
  // The core script has no place for the key: pages receive it only through the invoke script.
  return Template(js::core())
      .value("os_name", k_os_name)
      .value("protocol_scheme", protocol_scheme)
      .value("invoke_key", invoke_key)
      .render();
}

RenderResult bundle_script(const BundleInput& input) {
  auto pattern = pattern_script(input.pattern);
  if (!pattern) return pattern;
  // The isolation pattern is not built into this program, so there is no isolation origin.
  auto ipc = ipc_script("");
  if (!ipc) return ipc;
  auto core = core_script(input.use_https_scheme ? "https" : "http", input.invoke_key);
  if (!core) return core;
  auto events = event_dispatch_script();
  if (!events) return events;
  // When freezing is off, an empty string replaces the freeze placeholder, so it simply vanishes
  // from the bundle.
  return Template(js::bundle())
      .raw("freeze_prototype", input.freeze_prototype ? std::string(js::freeze()) : std::string())
      .raw("pattern_script", std::move(*pattern))
      .raw("ipc_script", std::move(*ipc))
      .raw("core_script", std::move(*core))
      .raw("event_initialization_script", std::move(*events))
      .render();
}

}  // namespace arvel::scripts
