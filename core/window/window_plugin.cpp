/*
 * Builds the "window" plugin. On construction it fills one command set with getter, setter and
 * action groups, then adds `create` and `get_all_windows`, and it routes every invocation to that
 * set. `resolve_window` is how the grouped commands turn a "label" into a window: an absent or
 * empty label means the caller.
 */
#include "core/window/window_plugin.h"

#include <string>
#include <vector>

#include "core/ipc/command.h"
#include "core/manager/app_manager.h"
#include "core/manager/window_manager.h"
#include "core/scripts/initialization_scripts.h"
#include "core/window/window_builder.h"
#include "core/window/window_commands.h"
#include "utils/try.h"

namespace arvel {
namespace window_commands {

Result<Window> resolve_window(const Window& caller, const Label& label) {
  if (!label || label->empty()) return caller;
  // The label is looked up through the caller's app handle; a label that no window has gives
  // `WindowNotFound`.
  if (auto window = caller.app_handle().get_window(*label)) return std::move(*window);
  return std::unexpected(error::WindowNotFound{});
}

}  // namespace window_commands

namespace {

class WindowPlugin final : public Plugin {
 public:
  WindowPlugin() {
    // The groups are added into the same set in a fixed order, followed by the two commands below.
    window_commands::add_getters(m_commands);
    window_commands::add_setters(m_commands);
    window_commands::add_actions(m_commands);
    m_commands
        .add("create", Execution::Task,
             params(param::app(), param::value<config::WindowConfig>("options")),
             [](const AppHandle& app, const config::WindowConfig& options) -> Result<void> {
               // A window alone, without a web view, built as the registry builds windows.
               ARVEL_TRY(WindowBuilder::from_config(app, options).build());
               // The built window is dropped here, so `create` answers nothing on success and only
               // reports build errors.
               return {};
             })
        .add("get_all_windows", Execution::Task, params(param::app()), [](const AppHandle& app) {
          std::vector<std::string> labels;
          // Labels come back in the order that `app.windows()` iterates.
          for (const auto& window : app.windows()) labels.push_back(window.label());
          return labels;
        });
  }

  [[nodiscard]] std::string name() const override { return "window"; }
  // Drag regions: pressing one moves the window, a double click toggles maximized.
  [[nodiscard]] std::optional<runtime::InitializationScript> initialization_script()
      const override {
    return runtime::InitializationScript{scripts::drag_script(), true};
  }
  // Returns whatever the command set's handling returns for this invocation.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

std::shared_ptr<Plugin> make_window_plugin() {
  return std::make_shared<WindowPlugin>();
}

}  // namespace arvel
