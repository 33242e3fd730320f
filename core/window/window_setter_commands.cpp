// The window setters: each decodes "value", resolves the window and posts the change to the main
// thread; the command answers null once the message is posted, not once the window changed.
#include <string>

#include "core/image/js_image.h"
#include "core/webview/webview.h"
#include "core/window/window_arg_json.h"
#include "core/window/window_commands.h"
#include "utils/config/color.h"
#include "utils/config/window_effects.h"
#include "utils/image/rgba_icon.h"
#include "utils/log.h"

namespace arvel::window_commands {
namespace {

namespace wm = runtime::window_message;
namespace platform = runtime::platform;

// A setter whose message carries the decoded value as it is.
template <typename Message, typename Arg = decltype(Message::value)>
void add_setter(CommandSet& commands, std::string name) {
  commands.add(std::move(name), Execution::Task, target(param::value<Arg>("value")),
               [](const Window& caller, const std::optional<std::string>& label,
                  Arg value) -> Result<void> {
                 auto window = resolve_window(caller, label);
                 if (!window) return std::unexpected(std::move(window.error()));
                 return send(*window, Message{std::move(value)});
               });
}

std::optional<platform::Rgba> to_rgba(const std::optional<config::Color>& color) {
  if (!color) return std::nullopt;
  return platform::Rgba{color->red, color->green, color->blue, color->alpha};
}

// The pixels of an image argument, resolved against the caller's resource table and checked the
// way the window shell needs them.
Result<platform::RgbaImage> icon_pixels(JsImage argument, const ResourceTable& table) {
  auto image = std::move(argument).into_image(table);
  if (!image) return std::unexpected(std::move(image.error()));
  auto icon = to_rgba_icon(**image);
  if (!icon) {
    return std::unexpected(Error(runtime::RuntimeError(runtime::RuntimeError::Kind::InvalidIcon,
                                                       icon.error().message())));
  }
  return platform::RgbaImage{std::move(icon->rgba), icon->width, icon->height};
}

}  // namespace

void add_setters(CommandSet& commands) {
  add_setter<wm::SetResizable>(commands, "set_resizable");
  add_setter<wm::SetMaximizable>(commands, "set_maximizable");
  add_setter<wm::SetMinimizable>(commands, "set_minimizable");
  add_setter<wm::SetClosable>(commands, "set_closable");
  add_setter<wm::SetDecorations>(commands, "set_decorations");
  add_setter<wm::SetShadow>(commands, "set_shadow");
  add_setter<wm::SetAlwaysOnBottom>(commands, "set_always_on_bottom");
  add_setter<wm::SetAlwaysOnTop>(commands, "set_always_on_top");
  add_setter<wm::SetVisibleOnAllWorkspaces>(commands, "set_visible_on_all_workspaces");
  add_setter<wm::SetContentProtected>(commands, "set_content_protected");
  add_setter<wm::SetFullscreen>(commands, "set_fullscreen");
  add_setter<wm::SetSimpleFullscreen>(commands, "set_simple_fullscreen");
  add_setter<wm::SetFocusable>(commands, "set_focusable");
  add_setter<wm::SetEnabled>(commands, "set_enabled");
  add_setter<wm::SetSkipTaskbar>(commands, "set_skip_taskbar");
  add_setter<wm::SetCursorGrab>(commands, "set_cursor_grab");
  add_setter<wm::SetCursorVisible>(commands, "set_cursor_visible");
  add_setter<wm::SetIgnoreCursorEvents>(commands, "set_ignore_cursor_events");
  add_setter<wm::SetTitle>(commands, "set_title");
  add_setter<wm::SetSize>(commands, "set_size");
  add_setter<wm::SetMinSize>(commands, "set_min_size");
  add_setter<wm::SetMaxSize>(commands, "set_max_size");
  add_setter<wm::SetPosition>(commands, "set_position");
  add_setter<wm::SetCursorPosition>(commands, "set_cursor_position");
  add_setter<wm::SetCursorIcon>(commands, "set_cursor_icon");
  add_setter<wm::SetTheme>(commands, "set_theme");
  add_setter<wm::SetTitleBarStyle>(commands, "set_title_bar_style");
  add_setter<wm::SetBadgeCount>(commands, "set_badge_count");
  add_setter<wm::SetBadgeLabel>(commands, "set_badge_label");
  add_setter<wm::SetProgressBar>(commands, "set_progress_bar");
  add_setter<wm::RequestUserAttention>(commands, "request_user_attention");
  add_setter<wm::StartResizeDragging>(commands, "start_resize_dragging");

  commands
      .add("set_background_color", Execution::Task,
           target(param::value<std::optional<config::Color>>("value")),
           [](const Window& caller, const std::optional<std::string>& label,
              const std::optional<config::Color>& color) -> Result<void> {
             auto window = resolve_window(caller, label);
             if (!window) return std::unexpected(std::move(window.error()));
             return send(*window, wm::SetBackgroundColor{to_rgba(color)});
           })
      .add("set_size_constraints", Execution::Task,
           target(param::value<SizeConstraintsArg>("value")),
           [](const Window& caller, const std::optional<std::string>& label,
              const SizeConstraintsArg& constraints) -> Result<void> {
             auto window = resolve_window(caller, label);
             if (!window) return std::unexpected(std::move(window.error()));
             // Sides in different units meet in logical pixels at the window's scale.
             double scale = 1.0;
             if (constraints.mixes_units()) {
               auto read = window->dispatcher().get<wm::ScaleFactor>();
               if (!read) return std::unexpected(Error(read.error()));
               scale = *read;
             }
             return send(*window, wm::SetSizeConstraints{constraints.resolve(scale)});
           })
      .add("set_icon", Execution::Task,
           params(param::webview(), param::value<std::optional<std::string>>("label"),
                  param::value<JsImage>("value")),
           [](const Webview& caller, const std::optional<std::string>& label,
              JsImage image) -> Result<void> {
             auto window = resolve_window(caller.window(), label);
             if (!window) return std::unexpected(std::move(window.error()));
             auto pixels = icon_pixels(std::move(image), caller.resources_table());
             if (!pixels) return std::unexpected(std::move(pixels.error()));
             return send(*window, wm::SetIcon{std::move(*pixels)});
           })
      .add("set_effects", Execution::Task,
           target(param::value<std::optional<config::WindowEffectsConfig>>("value")),
           [](const Window& caller, const std::optional<std::string>& label,
              std::optional<config::WindowEffectsConfig> effects) -> Result<void> {
             auto window = resolve_window(caller, label);
             if (!window) return std::unexpected(std::move(window.error()));
             // Effects are applied on the main thread; this platform's windows draw none, so
             // the request goes no further than there.
             return window->app_handle().run_on_main_thread(
                 [label = window->label(), count = effects ? effects->effects.size() : 0] {
                   log::debug("arvel::window", "{} window effects for {} not drawn here", count,
                              label);
                 });
           });
}

}  // namespace arvel::window_commands
