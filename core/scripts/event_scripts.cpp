/*
 * Renders the page scripts of the event bus from embedded templates. Names and targets go in
 * through raw fields as JSON literals, and numbers go in as decimal text. `listen_script` and
 * `emit_script` return the first encoding failure unchanged. `unlisten_function` produces a
 * function whose parameters stand in for the event and the id.
 */
#include "core/scripts/event_scripts.h"

#include <utility>

#include <fmt/format.h>

#include "core/scripts/embedded_scripts.h"
#include "core/scripts/initialization_scripts.h"

namespace arvel::scripts {

RenderResult listen_script(std::string_view event, const nlohmann::json& target,
                           std::uint32_t event_id, std::uint32_t handler_id) {
  // Each piece is encoded before the template is touched. A failure, such as an event name that is
  // not valid UTF-8, returns that error and nothing is rendered.
  auto object = json_string_literal(k_listeners_object_name);
  if (!object) return object;
  auto name = json_string_literal(event);
  if (!name) return name;
  auto target_json = to_json_text(target);
  if (!target_json) return target_json;
  return Template(js::listen())
      .raw("listeners_object_name", std::move(*object))
      .raw("event_name", std::move(*name))
      .raw("event_id", fmt::to_string(event_id))
      .raw("target", std::move(*target_json))
      .raw("handler_id", fmt::to_string(handler_id))
      .render();
}

RenderResult emit_script(std::string_view event, std::string_view payload_json,
                         std::span<const std::uint32_t> ids) {
  auto function = json_string_literal(k_listeners_function_name);
  if (!function) return function;
  auto name = json_string_literal(event);
  if (!name) return name;
  // The payload is inserted as given, without being checked as JSON. The ids become a JavaScript
  // array literal, so {3, 7} gives "[3,7]" and an empty span gives "[]".
  return Template(js::emit())
      .raw("function_name", std::move(*function))
      .raw("event_name", std::move(*name))
      .raw("payload", std::string(payload_json))
      .raw("ids", fmt::format("[{}]", fmt::join(ids, ",")))
      .render();
}

std::string unlisten_function() {
  // The event name and id are the function's parameters; only raw fields, so this cannot fail.
  auto body = Template(js::unlisten())
                  .raw("listeners_object_name", fmt::format("\"{}\"", k_listeners_object_name))
                  .raw("event_name", "event")
                  .raw("event_id", "eventId")
                  .render();
  return fmt::format("function (event, eventId) {{\n{}}}", *body);
}

}  // namespace arvel::scripts
