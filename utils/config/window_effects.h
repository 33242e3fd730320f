/*
 * Declares the JSON shape of a window's background effects and the Decode specialisations that
 * read it. That shape is a list of effect names plus an optional state, radius and color.
 * window_effects.cpp defines the three decoders, and WindowConfig::window_effects holds the struct
 * as an optional field.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "utils/config/color.h"
#include "utils/config/window_options.h"
#include "utils/json/decode.h"

namespace arvel::config {

// JSON: {"effects": [names] (required), "state", "radius", "color" (optional)}; other keys are
// refused.
struct WindowEffectsConfig {
  // The effects in the order the JSON array lists them; each element is read by
  // Decode<WindowEffect>.
  std::vector<WindowEffect> effects;
  // Unset when the JSON has no "state" key.
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<Color> color;

  // Two configs are equal only when all four members compare equal, including the order of
  // effects.
  friend bool operator==(const WindowEffectsConfig&, const WindowEffectsConfig&) = default;
};

}  // namespace arvel::config

namespace arvel::json {
// Reads one effect name through k_window_effect_names.
template <>
struct Decode<config::WindowEffect> {
  static Result<config::WindowEffect> decode(const Value& value);
};
template <>
struct Decode<config::WindowEffectState> {
  static Result<config::WindowEffectState> decode(const Value& value);
};
template <>
struct Decode<config::WindowEffectsConfig> {
  static Result<config::WindowEffectsConfig> decode(const Value& value);
};
}  // namespace arvel::json
