/*
 * Defines the plugin named "event", which opens the listener bus to pages. Its constructor fills a
 * `CommandSet` with four task commands. Their parameters are decoded from the invoke: the calling
 * web view or the app, an `EventName`, an `EventTarget`, ids and an optional payload. `extend_api`
 * hands each invoke to that set. The plugin also supplies the event page script as an
 * initialization script.
 */
#include "core/event/event_plugin.h"

#include <cstdint>
#include <optional>

#include "core/event/event_name.h"
#include "core/event/event_target.h"
#include "core/event/listeners.h"
#include "core/ipc/command.h"
#include "core/manager/app_manager.h"
#include "core/scripts/initialization_scripts.h"

namespace arvel {
namespace {

class EventPlugin final : public Plugin {
 public:
  EventPlugin() {
    m_commands
        .add("listen", Execution::Task,
             params(param::webview(), param::value<EventName>("event"),
                    param::value<EventTarget>("target"), param::value<std::uint32_t>("handler")),
             [](const Webview& webview, const EventName& event, const EventTarget& target,
                std::uint32_t handler) {
               // The listener is registered for the calling web view, with the target and handler
               // number the page sent.
               return webview.app_handle().manager().listeners().listen_js(webview, event, target,
                                                                           handler);
             })
        .add("unlisten", Execution::Task,
             params(param::app(), param::value<EventName>("event"),
                    param::value<EventId>("eventId")),
             [](const AppHandle& app, const EventName& event, EventId id) {
               // Only the event name and id are needed; the app handle reaches the listener table.
               app.manager().listeners().unlisten_js(event, id);
             })
        .add("emit", Execution::Task,
             params(param::app(), param::value<EventName>("event"),
                    param::value<std::optional<json::Value>>("payload")),
             [](const AppHandle& app, const EventName& event,
                const std::optional<json::Value>& payload) {
               // A missing payload is emitted as JSON null.
               return app.emit(event.str(), payload.value_or(nullptr));
             })
        .add("emit_to", Execution::Task,
             params(param::app(), param::value<EventTarget>("target"),
                    param::value<EventName>("event"),
                    param::value<std::optional<json::Value>>("payload")),
             [](const AppHandle& app, const EventTarget& target, const EventName& event,
                const std::optional<json::Value>& payload) {
               return app.emit_to(target, event.str(), payload.value_or(nullptr));
             });
  }

  [[nodiscard]] std::string name() const override { return "event"; }
  [[nodiscard]] std::optional<runtime::InitializationScript> initialization_script()
      const override {
    return runtime::InitializationScript{scripts::event_plugin_script(), true};
  }
  // Returns whether the command set recognised the command, which the store passes on as whether
  // the plugin knew it.
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

std::shared_ptr<Plugin> make_event_plugin() { return std::make_shared<EventPlugin>(); }

}  // namespace arvel
