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

// The binding of `accelerator`: the command key is pressed as Control here, Option as Alt.
// Nothing when GTK does not accept the key as an accelerator (Tab, for one).
[[nodiscard]] std::optional<AccelBinding> accel_binding(const platform::Accelerator& accelerator);

}  // namespace arvel::runtime::gtk
