#pragma once

#include <optional>

#include "runtime/platform/types.h"

// The GTK dark-theme preference. GTK 3 keeps it per screen (on the default `GtkSettings`), so a
// theme asked for one window applies to all of them, as the application-wide theme does.
namespace arvel::runtime::gtk {

// Light or dark as GTK currently draws: the dark preference, a dark theme name ("Adwaita-dark"),
// or a ":dark" variant in the GTK_THEME environment variable.
[[nodiscard]] platform::Theme current_theme();

// Sets the dark preference for `theme`; none puts back the value the system had before the
// first change.
void apply_theme_preference(std::optional<platform::Theme> theme);

}  // namespace arvel::runtime::gtk
