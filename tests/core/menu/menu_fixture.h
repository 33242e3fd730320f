#pragma once

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/menu/menus.h"
#include "core/webview/webview.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {

// An application on the headless shell whose main page may call every menu command and the
// image commands it needs for icons.
class MenuFixture : public AppFixture {
 protected:
  void SetUp() override { start(Builder()); }

  void start(Builder builder) {
    Context context = test_context();
    configure(context);
    acl::ResolvedAccessList access;
    grant_everywhere(
        access,
        {"plugin:menu|new", "plugin:menu|append", "plugin:menu|prepend", "plugin:menu|insert",
         "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|items", "plugin:menu|get",
         "plugin:menu|popup", "plugin:menu|create_default", "plugin:menu|set_as_app_menu",
         "plugin:menu|set_as_window_menu", "plugin:menu|text", "plugin:menu|set_text",
         "plugin:menu|is_enabled", "plugin:menu|set_enabled", "plugin:menu|set_accelerator",
         "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_as_help_menu_for_nsapp",
         "plugin:menu|is_checked", "plugin:menu|set_checked", "plugin:menu|set_icon",
         "plugin:image|new", "plugin:image|rgba"});
    context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
    build(std::move(context), std::move(builder));
    pump();
    ASSERT_TRUE(native_webview());
  }
  virtual void configure(Context&) {}

  // "ok:<json>" or "error:<json>" for "plugin:menu|<command>".
  std::string call(std::string_view command, const nlohmann::json& body = nlohmann::json::object()) {
    return invoke_main("plugin:menu|" + std::string(command), body.dump());
  }
  nlohmann::json ok(std::string_view command, const nlohmann::json& body = nlohmann::json::object()) {
    return ok_from(native_webview(), "plugin:menu|" + std::string(command), body.dump());
  }
  static std::string error_text(std::string_view text) {
    return "error:" + nlohmann::json(std::string(text)).dump();
  }
  static std::string bad_id(std::uint32_t rid) {
    return error_text("The resource id " + std::to_string(rid) + " is invalid.");
  }

  Webview main_webview() { return *handle().get_webview("main"); }
  // The handle a resource id names in the main page's table (main thread).
  template <typename T>
  T resource(const nlohmann::json& rid) {
    auto found = main_webview().resources_table().get<T>(rid.get<ResourceId>());
    EXPECT_TRUE(found) << rid;
    return **found;
  }

  // Runs `fn` on a worker thread while this (the main) thread pumps the loop, and returns its
  // answer.
  template <typename F>
  auto on_worker(F fn) {
    auto future = std::async(std::launch::async, std::move(fn));
    while (future.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) pump();
    return future.get();
  }
};

}  // namespace arvel::testing
