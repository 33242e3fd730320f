/*
 * Validates window and web-view labels, builds the pending window and web-view records, and turns
 * a window configuration entry into the runtime's window, web-view, effects and overflow
 * attributes. The label check walks the string one code point at a time through a UTF-8 decoder.
 * ASCII characters are checked by hand and all others through the C library's wide-character
 * tables under a "C.UTF-8" locale. Both `create` factories run that check before moving the
 * attributes and label into a new record, so a bad label yields `InvalidWindowLabel` and no
 * record.
 */
#include "runtime/pending.h"

#include "utils/config/window_config.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace arvel::runtime {
namespace {

// Decodes one UTF-8 sequence at `i`; an ill-formed one yields U+FFFD and advances one byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The caller keeps `i` below `s.size()`, so reading the lead byte is in bounds.
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // The lead byte's top bits give the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
  // gives 4. A continuation byte or a byte from 0xF8 up gives 0 and is rejected; for example 0xE2
  // & 0xF0 == 0xE0 gives 3.
  int length = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut off by the end of the string is rejected here, before any continuation byte is
  // read.
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // `0x7F >> length` keeps the lead byte's payload bits: the mask is 0x1F for 2 bytes, 0x0F for 3
  // and 0x07 for 4, so 0xC3 gives 0x03.
  char32_t cp = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    // Only the lead byte is skipped, so the next call decodes again from the byte after it.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms ("\xC1\x81" for "A"), surrogates and values above U+10FFFF are ill-formed too.
  constexpr char32_t k_shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // `k_shortest[length]` is the smallest value that needs that many bytes, so a two-byte form
  // below 0x80 is overlong.
  if (cp < k_shortest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return 0xFFFD;
  }
  // The index moves past the whole sequence only once every check has passed.
  i += length;
  return cp;
}

// Unicode alphabetic or numeric, through the C library's UTF-8 character tables.
bool is_unicode_alphanumeric(char32_t cp) {
  // The locale is created on the first call and kept for the life of the process.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // Without the locale, every non-ASCII code point counts as not alphanumeric, so any label that
  // holds one fails.
  if (utf8 == static_cast<locale_t>(0)) return false;
  return iswalnum_l(static_cast<wint_t>(cp), utf8) != 0;
}

// The four channels are copied unchanged, and an absent colour stays absent.
std::optional<platform::Rgba> to_rgba(const std::optional<config::Color>& color) {
  if (!color) return std::nullopt;
  return platform::Rgba{color->red, color->green, color->blue, color->alpha};
}

}  // namespace

bool is_label_valid(std::string_view label) {
  std::size_t i = 0;
  // An empty label skips the loop and passes.
  while (i < label.size()) {
    const char32_t cp = next_code_point(label, i);
    // ASCII is checked without the locale.
    if (cp < 0x80) {
      const char c = static_cast<char>(cp);
      const bool ascii_alnum =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!ascii_alnum && c != '-' && c != '/' && c != ':' && c != '_') return false;
    } else if (cp == 0xFFFD || !is_unicode_alphanumeric(cp)) {
      // An ill-formed sequence and a literal U+FFFD are both rejected, since the decoder returns
      // the same value for each.
      return false;
    }
  }
  return true;
}

RuntimeResult<PendingWebview> PendingWebview::create(WebviewAttributes attributes,
                                                     std::string label) {
  if (!is_label_valid(label)) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::InvalidWindowLabel));
  }
  // Fields not set here, such as the handlers and protocol map, keep their defaults.
  PendingWebview pending;
  pending.attributes = std::move(attributes);
  pending.label = std::move(label);
  return pending;
}

RuntimeResult<PendingWindow> PendingWindow::create(platform::WindowAttributes attributes,
                                                   std::string label) {
  if (!is_label_valid(label)) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::InvalidWindowLabel));
  }
  PendingWindow pending;
  pending.attributes = std::move(attributes);
  pending.label = std::move(label);
  return pending;
}

// `url` and the fields the configuration lacks, such as `clipboard`, `autoplay`, `bounds` and the
// initialization scripts, keep their defaults.
WebviewAttributes WebviewAttributes::from_config(const config::WindowConfig& c) {
  WebviewAttributes a;
  a.user_agent = c.user_agent;
  a.drag_drop_handler_enabled = c.drag_drop_enabled;
  a.accept_first_mouse = c.accept_first_mouse;
  a.incognito = c.incognito;
  a.transparent = c.transparent;
  a.focus = c.focus;
  a.visible = c.visible;
  a.devtools = c.devtools;
  a.zoom_hotkeys_enabled = c.zoom_hotkeys_enabled;
  a.browser_extensions_enabled = c.browser_extensions_enabled;
  a.use_https_scheme = c.use_https_scheme;
  a.javascript_disabled = c.javascript_disabled;
  a.allow_link_preview = c.allow_link_preview;
  a.proxy_url = c.proxy_url;
  a.background_color = to_rgba(c.background_color);
  a.additional_browser_args = c.additional_browser_args;
  a.background_throttling = c.background_throttling;
  a.data_store_identifier = c.data_store_identifier;
  // The directory is stored in its string form.
  if (c.data_directory) a.data_directory = c.data_directory->string();
  return a;
}

platform::WindowAttributes PendingWindow::attributes_from_config(const config::WindowConfig& c) {
  platform::WindowAttributes a;
  a.title = c.title;
  // The configured width and height become a logical inner size.
  a.inner_size = Size{LogicalSize{c.width, c.height}};
  a.constraints.min_width = c.min_width;
  a.constraints.min_height = c.min_height;
  a.constraints.max_width = c.max_width;
  a.constraints.max_height = c.max_height;
  // A position is set only when the configuration yields one.
  if (auto position = c.position()) a.position = Position{LogicalPosition{position->x, position->y}};
  a.resizable = c.resizable;
  a.maximizable = c.maximizable;
  a.minimizable = c.minimizable;
  a.closable = c.closable;
  a.fullscreen = c.fullscreen;
  a.focused = c.focus;
  a.focusable = c.focusable;
  a.transparent = c.transparent;
  a.maximized = c.maximized;
  a.visible = c.visible;
  a.decorations = c.decorations;
  a.always_on_bottom = c.always_on_bottom;
  a.always_on_top = c.always_on_top;
  a.visible_on_all_workspaces = c.visible_on_all_workspaces;
  a.content_protected = c.content_protected;
  a.skip_taskbar = c.skip_taskbar;
  a.shadow = c.shadow;
  a.theme = c.theme;
  // A value outside these three cases leaves the attribute's default in place.
  switch (c.title_bar_style) {
    case config::TitleBarStyle::Visible: a.title_bar_style = platform::TitleBarStyle::Visible; break;
    case config::TitleBarStyle::Transparent:
      a.title_bar_style = platform::TitleBarStyle::Transparent;
      break;
    case config::TitleBarStyle::Overlay: a.title_bar_style = platform::TitleBarStyle::Overlay; break;
  }
  if (c.traffic_light_position) {
    a.traffic_light_position = LogicalPosition{c.traffic_light_position->x, c.traffic_light_position->y};
  }
  a.hidden_title = c.hidden_title;
  a.accept_first_mouse = c.accept_first_mouse;
  a.tabbing_identifier = c.tabbing_identifier;
  a.window_classname = c.window_classname;
  a.background_color = to_rgba(c.background_color);
  // Effects are set only when the entry configures them.
  if (c.window_effects) a.effects = effects_from_config(*c.window_effects);
  return a;
}

platform::WindowEffects PendingWindow::effects_from_config(const config::WindowEffectsConfig& e) {
  // The initializer is positional, so it follows the member order of `WindowEffects`.
  return {e.effects, e.state, e.radius, to_rgba(e.color)};
}

std::optional<Size> PendingWindow::prevent_overflow_from_config(const config::WindowConfig& c) {
  if (!c.prevent_overflow) return std::nullopt;
  // A margin becomes a physical size of its width and height. `true` means a zero margin, and
  // `false` acts like an absent key.
  if (const auto* margin = std::get_if<config::PreventOverflowMargin>(&c.prevent_overflow->value)) {
    return Size{PhysicalSize<std::uint32_t>{margin->width, margin->height}};
  }
  if (std::get<bool>(c.prevent_overflow->value)) return Size{PhysicalSize<std::uint32_t>{0, 0}};
  return std::nullopt;
}

}  // namespace arvel::runtime
