/*
 * Records which thread initialised GTK and guards the calls that must run on it. `set_main_thread`
 * stores that thread's id, `assert_main_thread` stops the program when called on any other thread,
 * and `delete_on_main_thread` passes destruction to the GLib main loop when it is called off that
 * thread.
 */
#include "runtime/shells/gtk/main_thread.h"

#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "utils/fatal.h"

namespace arvel::runtime::gtk {
namespace {

// Set once before any other thread can ask; read from any thread.
std::atomic<std::thread::id> g_main_thread{};

// Carries the object and its destroy function to the idle callback.
struct PendingDelete {
  void* p;
  void (*destroy)(void*);
};

}  // namespace

bool is_process_main_thread() {
  // On Linux the first thread's id equals the process id, so this holds only on that thread.
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

bool is_main_thread() {
  // Before `set_main_thread` runs, the stored id is the default id, which matches no thread, so
  // every check fails.
  return g_main_thread.load() == std::this_thread::get_id();
}

void set_main_thread() {
  g_main_thread.store(std::this_thread::get_id());
}

void assert_main_thread(std::string_view what) {
  if (!is_main_thread()) {
    fatal(fmt::format("{} must be called on the main thread", what));
  }
}

void delete_on_main_thread(void* p, void (*destroy)(void*)) {
  if (is_main_thread()) {
    destroy(p);
    return;
  }
  // The idle source runs once in the default main context. Its destroy notify frees the
  // `PendingDelete` after the callback has run.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<PendingDelete*>(data);
        pending->destroy(pending->p);
        return G_SOURCE_REMOVE;
      },
      new PendingDelete{p, destroy},
      [](gpointer data) { delete static_cast<PendingDelete*>(data); });
}

}  // namespace arvel::runtime::gtk
