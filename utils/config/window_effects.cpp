/*
 * Reads window effects from JSON. The two enums are matched by name against their tables in
 * window_options.h, and WindowEffectsConfig is read as an object through read_struct, whose
 * elements in turn use these enum decoders.
 */
#include "utils/config/window_effects.h"
#include "utils/try.h"

#include <nlohmann/json.hpp>

namespace arvel::json {

// The table lists names in the enum's order, e.g. "mica" at index 19 beside WindowEffect::Mica.
Result<config::WindowEffect> Decode<config::WindowEffect>::decode(const Value& value) {
  return read_enum<config::WindowEffect>(value, config::k_window_effect_names);
}

Result<config::WindowEffectState> Decode<config::WindowEffectState>::decode(const Value& value) {
  return read_enum<config::WindowEffectState>(value, config::k_window_effect_state_names);
}

Result<config::WindowEffectsConfig> Decode<config::WindowEffectsConfig>::decode(
    const Value& value) {
  config::WindowEffectsConfig out;
  // Only the four listed keys bind to fields. The optionals stay unset when their key is absent.
  ARVEL_TRY(read_struct(value, {"WindowEffectsConfig"},
                        {{"effects", out.effects},
                         {"state", out.state},
                         {"radius", out.radius},
                         {"color", out.color}}));
  return out;
}

}  // namespace arvel::json
