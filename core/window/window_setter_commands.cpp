// The window setters: each decodes "value", resolves the window and posts the change to the main
// thread; the command answers null once the change is posted, not once the window changed.
#include <string>
#include <utility>

#include "core/image/js_image.h"
#include "core/webview/webview.h"
#include "core/window/window_arg_json.h"
#include "core/window/window_commands.h"
#include "runtime/platform/app_chrome.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/shell.h"
#include "utils/config/color.h"
#include "utils/config/window_effects.h"
#include "utils/image/rgba_icon.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel::window_commands {
namespace {

namespace platform = runtime::platform;
using platform::NativeWindow;
using platform::WindowFlag;

// A setter of "value": `apply` hands the decoded value to the resolved window.
template <typename Arg>
void add_setter(CommandSet& commands, std::string name,
                runtime::RuntimeResult<void> (*apply)(const Window& window, Arg value)) {
  // "value" is decoded as `Arg` for the command. Resolving comes before `apply`, so an unknown
  // label posts no change.
  commands.add(std::move(name), Execution::Task, target(param::value<Arg>("value")),
               [apply](const Window& caller, const Label& label, Arg value) -> Result<void> {
                 auto window = ARVEL_TRY(resolve_window(caller, label));
                 ARVEL_TRY(apply(window, std::move(value)));
                 return {};
               });
}

// A change of the application's dock and badge, made for a window that must exist.
template <typename Arg>
using ChromeSetter = void (platform::AppChrome::*)(Arg);
template <typename Arg>
runtime::RuntimeResult<void> set_chrome(const Window& window, ChromeSetter<Arg> member, Arg value) {
  // `value` is moved into the posted closure and later applied on the main thread to the shell's
  // application chrome. The window only routes the change; it is not itself changed.
  return window.dispatcher().post([member, value = std::move(value)](runtime::WindowAccess& w) {
    (w.shell.chrome().*member)(value);
  });
}

std::optional<platform::Rgba> to_rgba(const std::optional<config::Color>& color) {
  // Absent stays absent; otherwise the four channels are copied over unchanged.
  if (!color) return std::nullopt;
  return platform::Rgba{color->red, color->green, color->blue, color->alpha};
}

// The pixels of an image argument, resolved against the caller's resource table and checked the
// way the window shell needs them.
Result<platform::RgbaImage> icon_pixels(JsImage argument, const ResourceTable& table) {
  // The image is resolved through the caller's resource table first. A failure to convert it to
  // RGBA is reported as an `InvalidIcon` runtime error.
  auto image = ARVEL_TRY(std::move(argument).into_image(table));
  auto icon = to_rgba_icon(*image);
  if (!icon) {
    return std::unexpected(Error(runtime::RuntimeError(runtime::RuntimeError::Kind::InvalidIcon,
                                                       icon.error().message())));
  }
  return platform::RgbaImage{std::move(icon->rgba), icon->width, icon->height};
}

// The boolean attributes a page may set.
constexpr std::pair<const char*, WindowFlag> k_flag_setters[] = {
    {"set_resizable", WindowFlag::Resizable},
    {"set_maximizable", WindowFlag::Maximizable},
    {"set_minimizable", WindowFlag::Minimizable},
    {"set_closable", WindowFlag::Closable},
    {"set_decorations", WindowFlag::Decorated},
    {"set_shadow", WindowFlag::Shadow},
    {"set_always_on_bottom", WindowFlag::AlwaysOnBottom},
    {"set_always_on_top", WindowFlag::AlwaysOnTop},
    {"set_visible_on_all_workspaces", WindowFlag::VisibleOnAllWorkspaces},
    {"set_content_protected", WindowFlag::ContentProtected},
    {"set_fullscreen", WindowFlag::Fullscreen},
    {"set_simple_fullscreen", WindowFlag::SimpleFullscreen},
    {"set_focusable", WindowFlag::Focusable},
    {"set_enabled", WindowFlag::Enabled},
    {"set_skip_taskbar", WindowFlag::SkipTaskbar},
    {"set_cursor_grab", WindowFlag::CursorGrab},
    {"set_cursor_visible", WindowFlag::CursorVisible},
    {"set_ignore_cursor_events", WindowFlag::IgnoreCursorEvents},
};

}  // namespace

void add_setters(CommandSet& commands) {
  // One command per table entry; each lambda captures its flag and passes the decoded bool to
  // `set_flag`.
  for (const auto& [name, flag] : k_flag_setters) {
    commands.add(name, Execution::Task, target(param::value<bool>("value")),
                 [flag](const Window& caller, const Label& label, bool value) -> Result<void> {
                   auto window = ARVEL_TRY(resolve_window(caller, label));
                   ARVEL_TRY(window.dispatcher().set_flag(flag, value));
                   return {};
                 });
  }

  add_setter<std::string>(commands, "set_title", [](const Window& w, std::string title) {
    return w.dispatcher().set(&NativeWindow::set_title, std::move(title));
  });
  add_setter<runtime::Size>(commands, "set_size", [](const Window& w, runtime::Size size) {
    // The size is passed on in whatever unit the page gave it.
    return w.dispatcher().set(&NativeWindow::set_inner_size, size);
  });
  add_setter<std::optional<runtime::Size>>(
      commands, "set_min_size", [](const Window& w, std::optional<runtime::Size> size) {
        // An empty value is passed on as empty, not replaced by a size.
        return w.dispatcher().set(&NativeWindow::set_min_inner_size, size);
      });
  add_setter<std::optional<runtime::Size>>(
      commands, "set_max_size", [](const Window& w, std::optional<runtime::Size> size) {
        return w.dispatcher().set(&NativeWindow::set_max_inner_size, size);
      });
  add_setter<runtime::Position>(
      commands, "set_position", [](const Window& w, runtime::Position position) {
        return w.dispatcher().set(&NativeWindow::set_outer_position, position);
      });
  add_setter<runtime::Position>(
      commands, "set_cursor_position", [](const Window& w, runtime::Position position) {
        // Goes through `attempt` with a message prefix rather than `set`, as
        // `start_resize_dragging` below does.
        return w.dispatcher().attempt(
            "failed to set cursor position: ", &NativeWindow::set_cursor_position, position);
      });
  add_setter<platform::CursorIcon>(
      commands, "set_cursor_icon", [](const Window& w, platform::CursorIcon icon) {
        return w.dispatcher().set(&NativeWindow::set_cursor_icon, icon);
      });
  add_setter<std::optional<platform::Theme>>(
      commands, "set_theme", [](const Window& w, std::optional<platform::Theme> theme) {
        return w.dispatcher().set(&NativeWindow::set_theme, theme);
      });
  add_setter<platform::TitleBarStyle>(
      commands, "set_title_bar_style", [](const Window& w, platform::TitleBarStyle style) {
        return w.dispatcher().set(&NativeWindow::set_title_bar_style, style);
      });
  add_setter<std::optional<platform::UserAttentionType>>(
      commands, "request_user_attention",
      [](const Window& w, std::optional<platform::UserAttentionType> type) {
        return w.dispatcher().set(&NativeWindow::request_user_attention, type);
      });
  add_setter<platform::ResizeDirection>(
      commands, "start_resize_dragging", [](const Window& w, platform::ResizeDirection direction) {
        return w.dispatcher().attempt(
            "failed to start resize dragging: ", &NativeWindow::start_resize_dragging, direction);
      });
  // An empty count is passed on to the chrome setter unchanged.
  add_setter<std::optional<std::int64_t>>(
      commands, "set_badge_count", [](const Window& w, std::optional<std::int64_t> count) {
        return set_chrome(w, &platform::AppChrome::set_badge_count, count);
      });
  add_setter<std::optional<std::string>>(
      commands, "set_badge_label", [](const Window& w, std::optional<std::string> label) {
        return set_chrome(w, &platform::AppChrome::set_badge_label, std::move(label));
      });
  add_setter<platform::ProgressBarStatus>(
      commands, "set_progress_bar", [](const Window& w, platform::ProgressBarStatus status) {
        return set_chrome(w, &platform::AppChrome::set_progress_bar, status);
      });
  add_setter<std::optional<config::Color>>(
      commands, "set_background_color", [](const Window& w, std::optional<config::Color> color) {
        // A null color becomes an empty `Rgba`, which is passed on as empty.
        return w.dispatcher().set(&NativeWindow::set_background_color, to_rgba(color));
      });

  commands
      .add("set_size_constraints", Execution::Task,
           target(param::value<SizeConstraintsArg>("value")),
           [](const Window& caller, const Label& label,
              const SizeConstraintsArg& constraints) -> Result<void> {
             auto window = ARVEL_TRY(resolve_window(caller, label));
             // Sides in different units meet in logical pixels at the window's scale.
             double scale = 1.0;
             // The scale factor is read from the main thread only when the sides mix units.
             // Otherwise the 1.0 is never used, because `resolve` divides only when units are
             // mixed. Example: minWidth {Physical 800} with maxWidth {Logical 1200} at scale 2
             // sets min 400 and max 1200, both logical.
             if (constraints.mixes_units()) {
               scale = ARVEL_TRY(window.dispatcher().get(&NativeWindow::scale_factor));
             }
             ARVEL_TRY(window.dispatcher().set(&NativeWindow::set_size_constraints,
                                               constraints.resolve(scale)));
             return {};
           })
      .add("set_icon", Execution::Task,
           params(param::webview(), param::value<Label>("label"), param::value<JsImage>("value")),
           [](const Webview& caller, const Label& label, JsImage image) -> Result<void> {
             // This command takes the calling web view rather than its window, because the image
             // argument is resolved against that web view's resource table. The label is still
             // resolved against the web view's window.
             auto window = ARVEL_TRY(resolve_window(caller.window(), label));
             auto pixels = ARVEL_TRY(icon_pixels(std::move(image), caller.resources_table()));
             // The pixels are wrapped in a filled optional, so this command can only set an icon,
             // never clear it.
             ARVEL_TRY(window.dispatcher().set(
                 &NativeWindow::set_icon, std::optional<platform::RgbaImage>(std::move(pixels))));
             return {};
           })
      .add("set_effects", Execution::Task,
           target(param::value<std::optional<config::WindowEffectsConfig>>("value")),
           [](const Window& caller, const Label& label,
              std::optional<config::WindowEffectsConfig> effects) -> Result<void> {
             auto window = ARVEL_TRY(resolve_window(caller, label));
             // Applied on the main thread, where the shell draws what its window system can.
             std::optional<platform::WindowEffects> native;
             // A null value passes an empty effects value on to the window; otherwise the
             // configuration is converted by the same routine that `PendingWindow` uses.
             if (effects) native = runtime::PendingWindow::effects_from_config(*effects);
             ARVEL_TRY(window.dispatcher().set(&NativeWindow::set_effects, std::move(native)));
             return {};
           });
}

}  // namespace arvel::window_commands
