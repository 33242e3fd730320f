#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "runtime/platform/menu.h"

namespace arvel::runtime::gtk {

// A key and modifiers as a GTK accelerator group binds them.
struct AccelBinding {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
  friend bool operator==(const AccelBinding&, const AccelBinding&) = default;
};

// The binding of `accelerator` on this desktop. Command (and CmdOrCtrl) is pressed as Control,
// the desktop's command key; Control, a modifier of its own beside Command, as Super; Option as
// Alt. So "Command+X" is Ctrl+X, "Control+X" Super+X and "Control+Command+X" Ctrl+Super+X: no two
// accelerators collapse into one binding. Nothing when GTK does not accept the key as an
// accelerator (Tab, for one).
[[nodiscard]] std::optional<AccelBinding> accel_binding(const platform::Accelerator& accelerator);

// The key this desktop gives a predefined action, in place of the home platform's accelerator the
// model carries: the same keys with Command as Control, but full screen on F11; none for the
// actions that have no meaning here (`inert_action`), whose keys stay with the page.
[[nodiscard]] std::optional<AccelBinding> predefined_binding(platform::PredefinedAction action);

// Hide Others, Show All and Services: nothing on this desktop does what they name, so their items
// are shown insensitive.
[[nodiscard]] bool inert_action(platform::PredefinedAction action);

}  // namespace arvel::runtime::gtk
