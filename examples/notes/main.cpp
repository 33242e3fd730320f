// The notes application: the standard start, with the notes plugin registered.
#include "core/app/app.h"
#include "core/app/compiled_context.h"
#include "notes_plugin.h"
#include "runtime/shells/gtk/gtk_shell.h"
#include "utils/fatal.h"
#include "utils/thread_name.h"

int main() {
  arvel::set_current_thread_name("main");
  // The builder comes first: it draws the invoke key before anything else exists.
  arvel::Builder builder;
  arvel::Context context = arvel::generate_context_on_thread(arvel::generate_application_context);
  builder.shell(arvel::runtime::gtk::create_shell);
  builder.plugin(notes::make_notes_plugin());
  const auto result = builder.run(std::move(context));
  // `run` returns only when building the application failed.
  arvel::fatal("error while running arvel application: " + result.error().debug_string());
}
