#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/dpi.h"
#include "utils/config/window_options.h"

// Plain data that crosses the platform layer. Shells translate it; nothing here names a toolkit.
namespace arvel::runtime::platform {

using config::Theme;

// A shell's id of one native window, unique for the life of the process.
using NativeWindowId = std::uint64_t;

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize<std::uint32_t> size;
  PhysicalPosition<std::int32_t> position;
  PhysicalRect work_area;
  double scale_factor = 1.0;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

enum class UserAttentionType { Critical, Informational };

enum class CursorIcon {
  Default, Crosshair, Hand, Arrow, Move, Text, Wait, Help, Progress, NotAllowed, ContextMenu,
  Cell, VerticalText, Alias, Copy, NoDrop, Grab, Grabbing, AllScroll, ZoomIn, ZoomOut, EResize,
  NResize, NeResize, NwResize, SResize, SeResize, SwResize, WResize, EwResize, NsResize,
  NeswResize, NwseResize, ColResize, RowResize,
};

enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

enum class ProgressBarState { None, Normal, Indeterminate, Paused, Error };

struct ProgressBarStatus {
  std::optional<ProgressBarState> state;
  std::optional<std::uint64_t> progress;  // 0 to 100
  friend bool operator==(const ProgressBarStatus&, const ProgressBarStatus&) = default;
};

enum class ActivationPolicy { Regular, Accessory, Prohibited };

// Inner-size limits; absent members do not limit.
struct WindowSizeConstraints {
  std::optional<double> min_width, min_height, max_width, max_height;  // in `unit`
  bool physical = false;  // the values are physical pixels when true, logical otherwise
  friend bool operator==(const WindowSizeConstraints&, const WindowSizeConstraints&) = default;

  // Clamps a logical size by the constraints at `scale_factor`.
  [[nodiscard]] LogicalSize clamp(LogicalSize size, double scale_factor) const;
};

enum class TitleBarStyle { Visible, Transparent, Overlay };

// RGBA colour.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

using config::WindowEffect;
using config::WindowEffectState;

// The materials a window's background is drawn with, where the page leaves it uncovered.
struct WindowEffects {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;  // corner radius, logical
  std::optional<Rgba> color;     // tint
  friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

// An RGBA image owned by the receiver, already checked (length = width x height x 4).
struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

struct Cookie {
  std::string name;
  std::string value;
  std::optional<std::string> domain;
  std::optional<std::string> path;
  bool secure = false;
  bool http_only = false;
  std::optional<std::int64_t> expires;  // seconds since the Unix epoch; absent for a session cookie
  friend bool operator==(const Cookie&, const Cookie&) = default;
};

// A 16-byte website data store identifier (a UUID).
using DataStoreIdentifier = std::array<std::uint8_t, 16>;

// Events of a native window, as the shell reports them.
namespace window_event {
struct Resized { PhysicalSize<std::uint32_t> size; };
struct Moved { PhysicalPosition<std::int32_t> position; };
struct CloseRequested {};
struct Destroyed {};
struct Focused { bool focused; };
struct ScaleFactorChanged { double scale_factor; PhysicalSize<std::uint32_t> new_inner_size; };
struct ThemeChanged { Theme theme; };
struct Other {};
}  // namespace window_event

using ShellWindowEvent =
    std::variant<window_event::Resized, window_event::Moved, window_event::CloseRequested,
                 window_event::Destroyed, window_event::Focused, window_event::ScaleFactorChanged,
                 window_event::ThemeChanged, window_event::Other>;

// A file drag over a web view. Positions are physical, relative to the web view.
namespace drag_drop {
struct Enter { std::vector<std::string> paths; PhysicalPosition<double> position; };
struct Over { PhysicalPosition<double> position; };
struct Drop { std::vector<std::string> paths; PhysicalPosition<double> position; };
struct Leave {};
}  // namespace drag_drop

using DragDropEvent = std::variant<drag_drop::Enter, drag_drop::Over, drag_drop::Drop, drag_drop::Leave>;

// An HTTP request as a web view hands it to a custom-scheme handler or the IPC handler.
struct HttpRequest {
  std::string method = "GET";
  std::string uri;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  // The first header with this name, compared without regard to ASCII case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpResponse {
  std::uint16_t status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

// Answers one custom-scheme request exactly once, from any thread. Dropping it unanswered
// answers the request with an empty 500 response, so a page never waits for ever.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void respond(HttpResponse response) = 0;
};

}  // namespace arvel::runtime::platform
