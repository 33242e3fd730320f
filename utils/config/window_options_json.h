/*
 * Declares the Decode specialisations that json::decode uses to read the small window-option
 * types: two lenient enums, two table-matched enums and three records. window_options.cpp defines
 * them all.
 */
#pragma once

#include "utils/config/window_options.h"
#include "utils/json/decode.h"

// How the small value types of a window's configuration are read from JSON.
namespace arvel::json {
// Accepts any string; only a case variant of "dark" gives Dark.
template <>
struct Decode<config::Theme> {
  static Result<config::Theme> decode(const Value& value);
};
// Accepts any string; unknown text is Visible.
template <>
struct Decode<config::TitleBarStyle> {
  static Result<config::TitleBarStyle> decode(const Value& value);
};
template <>
struct Decode<config::BackgroundThrottlingPolicy> {
  static Result<config::BackgroundThrottlingPolicy> decode(const Value& value);
};
template <>
struct Decode<config::ScrollBarStyle> {
  static Result<config::ScrollBarStyle> decode(const Value& value);
};
template <>
struct Decode<config::LogicalPosition> {
  static Result<config::LogicalPosition> decode(const Value& value);
};
// Reads an object whose "width" and "height" are unsigned 32-bit.
template <>
struct Decode<config::PreventOverflowMargin> {
  static Result<config::PreventOverflowMargin> decode(const Value& value);
};
// Reads a boolean or a margin object into the variant.
template <>
struct Decode<config::PreventOverflowConfig> {
  static Result<config::PreventOverflowConfig> decode(const Value& value);
};
}  // namespace arvel::json
