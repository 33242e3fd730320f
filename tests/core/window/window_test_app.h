#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "core/manager/window_manager.h"
#include "core/window/window_plugin.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {

// An application on the headless shell with the window plugin, whose access list grants every
// "plugin:window|" command to every window. `invoke` calls a command from the main window's page
// and pumps the loop until the answer comes.
class WindowTestApp : public AppFixture {
 protected:
  void SetUp() override {
    Context context = test_context();
    acl::ResolvedAccessList access;
    const acl::ResolvedCommand everywhere{
        acl::ExecutionContext::local(), {*Glob::compile("*")}, {}, {}};
    for (const char* command : k_commands) {
      access.allowed_commands[std::string("plugin:window|") + command] = {everywhere};
    }
    context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
    Builder builder;
    builder.plugin(make_window_plugin());
    build(std::move(context), std::move(builder));
    pump();
    ASSERT_TRUE(native_webview());
  }

  // The main window as the shell holds it.
  runtime::headless::HeadlessWindow& main_window() { return *loop().windows().front(); }

  // "ok:<json>" or "error:<json>", as the page's promise settles.
  std::string invoke(const std::string& command, const std::string& body = "{}") {
    return invoke_main("plugin:window|" + command, body);
  }

  // The answer of a command that must succeed, as JSON.
  nlohmann::json ok(const std::string& command, const std::string& body = "{}") {
    return ok_from(native_webview(), "plugin:window|" + command, body);
  }

 private:
  static constexpr const char* k_commands[] = {
      "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
      "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
      "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible",
      "is_enabled", "is_always_on_top", "title", "theme", "current_monitor", "primary_monitor",
      "monitor_from_point", "available_monitors", "cursor_position", "get_all_windows",
      "set_resizable", "set_maximizable", "set_minimizable", "set_closable", "set_decorations",
      "set_shadow", "set_always_on_bottom", "set_always_on_top",
      "set_visible_on_all_workspaces", "set_content_protected", "set_fullscreen",
      "set_simple_fullscreen", "set_focusable", "set_enabled", "set_skip_taskbar",
      "set_cursor_grab", "set_cursor_visible", "set_ignore_cursor_events", "set_title",
      "set_size", "set_min_size", "set_max_size", "set_size_constraints", "set_position",
      "set_cursor_position", "set_cursor_icon", "set_icon", "set_theme", "set_background_color",
      "set_title_bar_style", "set_badge_count", "set_badge_label", "set_progress_bar",
      "set_effects", "request_user_attention", "start_resize_dragging", "set_overlay_icon",
      "center", "maximize", "unmaximize", "minimize", "unminimize", "show", "hide", "set_focus",
      "start_dragging", "toggle_maximize", "internal_toggle_maximize", "close", "destroy",
      "create"};
};

}  // namespace arvel::testing
