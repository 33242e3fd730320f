#pragma once

// An application on the headless shell whose pages may call every event command, with helpers
// to send a command as a page does and to read the events that reached a page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/manager/webview_manager.h"
#include "core/manager/window_manager.h"
#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {

// One event as the emit script hands it to a page: name, payload and the listener ids to run.
struct PageEvent {
  std::string event;
  nlohmann::json payload;
  std::vector<std::uint32_t> ids;
};

inline Context event_context() {
  Context context = test_context();
  acl::ResolvedAccessList access;
  for (const char* command : {"listen", "unlisten", "emit", "emit_to"}) {
    access.allowed_commands[std::string("plugin:event|") + command] = {
        acl::ResolvedCommand{acl::ExecutionContext::local(), {*Glob::compile("*")}, {}, {}}};
  }
  context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
  return context;
}

class EventFixture : public AppFixture {
 protected:
  void SetUp() override {
    build(event_context());
    pump();
    ASSERT_TRUE(native_webview());
  }

  using HeadlessWebview = runtime::headless::HeadlessWebview;

  // Adds a window with its web view labelled `label`; its native web view.
  std::shared_ptr<HeadlessWebview> add_window(const std::string& label) {
    auto window = WindowBuilder(handle(), label)
                      .with_webview(WebviewBuilder(label, config::default_webview_url()))
                      .build();
    EXPECT_TRUE(window) << window.error().message();
    pump();
    return loop().windows().back()->webviews().front();
  }

  // Sends `command` with `args` from `webview` as the page's invoke script does and returns the
  // answer as the page reads it: "ok:" or "error:" and the body.
  std::string invoke(const std::shared_ptr<HeadlessWebview>& webview, const std::string& command,
                     const nlohmann::json& args) {
    return invoke_from(webview, command, args.dump());
  }

  // A page listener added through `plugin:event|listen`; its id.
  std::uint32_t listen(const std::shared_ptr<HeadlessWebview>& webview, const std::string& event,
                       const nlohmann::json& target, std::uint32_t handler = 7) {
    const std::string answer = invoke(webview, "plugin:event|listen",
                                      {{"event", event}, {"target", target}, {"handler", handler}});
    EXPECT_TRUE(answer.starts_with("ok:")) << answer;
    return answer.starts_with("ok:") ? std::stoul(answer.substr(3)) : ~0u;
  }

  // The events delivered to `webview` since the last call, oldest first.
  static std::vector<PageEvent> page_events(const std::shared_ptr<HeadlessWebview>& webview);

  // The events named `name` among `events`.
  static std::vector<PageEvent> named(const std::vector<PageEvent>& events,
                                      const std::string& name) {
    std::vector<PageEvent> out;
    for (const auto& e : events) {
      if (e.event == name) out.push_back(e);
    }
    return out;
  }
};

}  // namespace arvel::testing
