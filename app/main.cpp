/*
 * Names the main thread, builds the Mendrix context on its own thread, reports it on stderr, then
 * exits.
 */
#include <fmt/format.h>

#include "app/mendrix_context.h"
#include "utils/thread_name.h"

int main() {
  arvel::set_current_thread_name("main");
  arvel::Context context = arvel::generate_context_on_thread(mendrix::generate_context);
  fmt::print(stderr,
             "{} {}: application context ready; this build has no desktop runtime yet, so no "
             "window opens\n",
             context.package_info.name, context.package_info.version.to_string());
  // The exit status is 1 even when the context was built, because no runtime ran and no window
  // opened.
  return 1;
}
