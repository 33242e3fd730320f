// The bridge test application: the framework's standard start with one plugin of its own.
#include "core/app/app.h"
#include "core/app/compiled_context.h"
#include "runtime/shells/gtk/gtk_shell.h"
#include "tests/e2e/bridge_app/bridge_plugin.h"
#include "tests/e2e/bridge_app/slow_page_plugin.h"
#include "utils/fatal.h"
#include "utils/thread_name.h"

int main() {
  arvel::set_current_thread_name("main");
  arvel::Builder builder;
  arvel::Context context = arvel::generate_context_on_thread(arvel::generate_application_context);
  builder.shell(arvel::runtime::gtk::create_shell);
  builder.plugin(arvel::testing::make_bridge_plugin());
  builder.plugin(arvel::testing::make_slow_page_plugin());
  const auto result = builder.run(std::move(context));
  arvel::fatal("error while running arvel application: " + result.error().debug_string());
}
