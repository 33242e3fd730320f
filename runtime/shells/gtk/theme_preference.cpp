/*
 * Reads and sets GTK's dark-theme preference, on the main thread only. current_theme checks the
 * GTK_THEME environment variable first, then the default GtkSettings' prefer-dark flag and theme
 * name, so any one of the three can make the answer dark. apply_theme_preference records the
 * system's flag in g_system_prefer_dark before its first write, so that a later call with no theme
 * restores that recorded value instead of a value an earlier call set.
 */
#include "runtime/shells/gtk/theme_preference.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {
namespace {

constexpr const char* k_prefer_dark = "gtk-application-prefer-dark-theme";

// The system's own preference, read before the first change; main thread only.
std::optional<bool> g_system_prefer_dark;

// Takes a copy and lowers it, so the match ignores case: "Adwaita-Dark" becomes "adwaita-dark" and
// counts as dark.
bool contains_dark(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("dark") != std::string::npos;
}

}  // namespace

platform::Theme current_theme() {
  assert_main_thread("current_theme");
  if (const char* env = std::getenv("GTK_THEME"); env && contains_dark(env)) {
    return platform::Theme::Dark;
  }
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return platform::Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, k_prefer_dark, &prefer_dark, "gtk-theme-name", &name, nullptr);
  const GCharPtr theme_name(name);
  if (prefer_dark || (theme_name && contains_dark(theme_name.get()))) return platform::Theme::Dark;
  return platform::Theme::Light;
}

void apply_theme_preference(std::optional<platform::Theme> theme) {
  assert_main_thread("apply_theme_preference");
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Recorded on the first call only; reading it again later would capture a value this function
  // had already written.
  if (!g_system_prefer_dark) {
    gboolean prefer_dark = FALSE;
    g_object_get(settings, k_prefer_dark, &prefer_dark, nullptr);
    g_system_prefer_dark = prefer_dark != FALSE;
  }
  const bool dark = theme ? *theme == platform::Theme::Dark : *g_system_prefer_dark;
  g_object_set(settings, k_prefer_dark, dark ? TRUE : FALSE, nullptr);
}

}  // namespace arvel::runtime::gtk
