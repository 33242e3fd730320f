/*
 * Turns the platform's accelerator key names and modifier flags into GTK key values and masks, and
 * picks which predefined actions get a key on this desktop. key_of tries a name in a fixed order:
 * one capital letter, one digit, F1 to F24, then the table of named keys. Any other name gives no
 * binding.
 */
#include "runtime/shells/gtk/accel_binding.h"

#include <array>
#include <string_view>
#include <utility>

namespace arvel::runtime::gtk {
namespace {

constexpr std::array<std::pair<std::string_view, guint>, 27> k_named_keys = {{
    {"Space", GDK_KEY_space},
    {"Enter", GDK_KEY_Return},
    {"Tab", GDK_KEY_Tab},
    {"Escape", GDK_KEY_Escape},
    {"Backspace", GDK_KEY_BackSpace},
    {"Delete", GDK_KEY_Delete},
    {"Insert", GDK_KEY_Insert},
    {"Home", GDK_KEY_Home},
    {"End", GDK_KEY_End},
    {"PageUp", GDK_KEY_Page_Up},
    {"PageDown", GDK_KEY_Page_Down},
    {"ArrowUp", GDK_KEY_Up},
    {"ArrowDown", GDK_KEY_Down},
    {"ArrowLeft", GDK_KEY_Left},
    {"ArrowRight", GDK_KEY_Right},
    {"Plus", GDK_KEY_plus},
    {"Minus", GDK_KEY_minus},
    {"Equal", GDK_KEY_equal},
    {"Comma", GDK_KEY_comma},
    {"Period", GDK_KEY_period},
    {"Slash", GDK_KEY_slash},
    {"Backslash", GDK_KEY_backslash},
    {"Semicolon", GDK_KEY_semicolon},
    {"Quote", GDK_KEY_apostrophe},
    {"Backquote", GDK_KEY_grave},
    {"BracketLeft", GDK_KEY_bracketleft},
    {"BracketRight", GDK_KEY_bracketright},
}};

std::optional<guint> key_of(std::string_view name) {
  // Capital letters map to lower-case keysyms by offset. For example, "C" gives GDK_KEY_a + 2,
  // which is GDK_KEY_c.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    // Accelerators bind the lower-case key; Shift is a modifier of its own.
    return GDK_KEY_a + static_cast<guint>(name[0] - 'A');
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    return GDK_KEY_0 + static_cast<guint>(name[0] - '0');
  }
  // Any name of two or more characters that starts with F is read as a function key. "F13" gives
  // GDK_KEY_F1 + 12, while "F0", "F25" and "Foo" give nothing and never reach the named table.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 24) return GDK_KEY_F1 + static_cast<guint>(n - 1);
    return std::nullopt;
  }
  for (const auto& [key_name, key] : k_named_keys) {
    if (key_name == name) return key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<AccelBinding> accel_binding(const platform::Accelerator& accelerator) {
  const auto key = key_of(accelerator.key);
  if (!key) return std::nullopt;
  int modifiers = 0;
  if (accelerator.shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator.command) modifiers |= GDK_CONTROL_MASK;
  if (accelerator.control) modifiers |= GDK_SUPER_MASK;
  if (accelerator.alt) modifiers |= GDK_MOD1_MASK;
  const AccelBinding binding{*key, GdkModifierType(modifiers)};
  // GTK may still refuse the key and modifier combination. Such an accelerator gets no binding
  // instead of being registered.
  if (!gtk_accelerator_valid(binding.key, binding.modifiers)) return std::nullopt;
  return binding;
}

bool inert_action(platform::PredefinedAction action) {
  using A = platform::PredefinedAction;
  return action == A::HideOthers || action == A::ShowAll || action == A::Services;
}

std::optional<AccelBinding> predefined_binding(platform::PredefinedAction action) {
  // Full screen is checked before the inert test and the model's accelerator, so it gets plain F11
  // whatever the model carries.
  if (action == platform::PredefinedAction::Fullscreen) {
    return AccelBinding{GDK_KEY_F11, GdkModifierType(0)};
  }
  if (inert_action(action)) return std::nullopt;
  const auto accelerator = platform::predefined_accelerator(action);
  return accelerator ? accel_binding(*accelerator) : std::nullopt;
}

}  // namespace arvel::runtime::gtk
