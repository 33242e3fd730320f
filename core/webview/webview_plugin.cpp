/*
 * A plugin named "webview" whose constructor fills a CommandSet with the webview commands;
 * invocations are handed to that set, and the plugin adds the print initialization script to
 * pages.
 */
#include "core/webview/webview_plugin.h"

#include "core/ipc/command.h"
#include "core/scripts/initialization_scripts.h"
#include "core/webview/webview_commands.h"

namespace arvel {
namespace {

class WebviewPlugin final : public Plugin {
 public:
  WebviewPlugin() { webview_commands::add_all(m_commands); }

  [[nodiscard]] std::string name() const override { return "webview"; }

  // The page's print function goes through the print command; frames print with their page.
  [[nodiscard]] std::optional<runtime::InitializationScript> initialization_script()
      const override {
    return runtime::InitializationScript{scripts::print_script(), true};
  }

  // The boolean comes straight from the command set's handle call.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

// Each call builds a separate plugin with its own freshly filled command set.
std::shared_ptr<Plugin> make_webview_plugin() { return std::make_shared<WebviewPlugin>(); }

}  // namespace arvel
