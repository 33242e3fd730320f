/*
 * Registers one inline "close" command that receives the calling web view and an id "rid". It
 * closes that id in the first of three resource tables that holds it.
 */
#include "core/resources/resources_plugin.h"

#include "core/ipc/command.h"
#include "core/manager/app_manager.h"
#include "core/webview/webview.h"

namespace arvel {
namespace {

class ResourcesPlugin final : public Plugin {
 public:
  ResourcesPlugin() {
    // Each table is locked for its own attempt only; the answer is that of the last attempt.
    m_commands.add("close", Execution::Inline,
                   params(param::webview(), param::value<ResourceId>("rid")),
                   [](const Webview& webview, ResourceId rid) -> Result<void> {
                     // A miss in one table gives an error that is dropped before the next table is
                     // tried. Only the application table's result is returned, so an id absent
                     // from all three reports that table's `BadResourceId`.
                     if (webview.resources_table().close(rid)) return {};
                     if (webview.window().resources_table().close(rid)) return {};
                     return webview.app_handle().manager().resources_table().close(rid);
                   });
  }

  [[nodiscard]] std::string name() const override { return "resources"; }
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

std::shared_ptr<Plugin> make_resources_plugin() { return std::make_shared<ResourcesPlugin>(); }

}  // namespace arvel
