/*
 * Builds the default simulated display. Its work area leaves out the top 25 rows, so its height is
 * 1080 − 25 = 1055.
 */
#include "runtime/shells/headless/headless_options.h"

namespace arvel::runtime::headless {

platform::Monitor HeadlessOptions::default_monitor() {
  platform::Monitor monitor;
  monitor.name = "Headless Display";
  monitor.size = {1920, 1080};
  monitor.position = {0, 0};
  monitor.work_area = PhysicalRect{{0, 25}, {1920, 1055}};
  monitor.scale_factor = 1.0;
  return monitor;
}

}  // namespace arvel::runtime::headless
