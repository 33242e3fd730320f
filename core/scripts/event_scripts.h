#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/scripts/template.h"

// The scripts through which the event bus reaches the listeners of a page.
namespace arvel::scripts {

// Records a page listener: `target` is the listener's target in its JSON form, `handler_id` the
// page callback that receives the events.
[[nodiscard]] RenderResult listen_script(std::string_view event, const nlohmann::json& target,
                                         std::uint32_t event_id, std::uint32_t handler_id);

// Delivers one event to the page listeners `ids`, in that order; `payload_json` is the payload
// already encoded as JSON text.
[[nodiscard]] RenderResult emit_script(std::string_view event, std::string_view payload_json,
                                       std::span<const std::uint32_t> ids);

// The page function of (event, eventId) that drops the callback of one listener.
[[nodiscard]] std::string unlisten_function();

}  // namespace arvel::scripts
