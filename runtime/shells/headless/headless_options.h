#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dpi.h"
#include "runtime/platform/types.h"

namespace arvel::runtime::headless {

// The simulated system a headless event loop starts with.
struct HeadlessOptions {
  // One 1920 x 1080 display at scale 1 with a 25-pixel menu bar above its work area.
  [[nodiscard]] static platform::Monitor default_monitor();

  std::vector<platform::Monitor> monitors{default_monitor()};
  // Index into `monitors`; none, or an index past the end, means there is no primary monitor.
  std::optional<std::size_t> primary_monitor = 0;
  // The global pointer position; none makes the cursor-position query fail.
  std::optional<PhysicalPosition<double>> cursor_position = PhysicalPosition<double>{0, 0};
  // The web view engine's version; none means no engine is installed.
  std::optional<std::string> webview_version = std::string("headless-1.0");
  // The appearance the system reports for windows and an application that set none.
  platform::Theme system_theme = platform::Theme::Light;
  // Identifiers of the website data stores that exist at start.
  std::vector<platform::DataStoreIdentifier> data_stores;
  // Makes `create_window` refuse every window.
  bool fail_create_window = false;
  // Makes `create_webview` refuse every web view with this cause.
  std::optional<std::string> fail_create_webview;
};

}  // namespace arvel::runtime::headless
