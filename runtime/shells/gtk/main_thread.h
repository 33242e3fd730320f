#pragma once

#include <string_view>

// The GTK main thread: the process's first thread, which initialised GTK and runs the loop.
namespace arvel::runtime::gtk {

// Whether the calling thread is the process's first thread.
[[nodiscard]] bool is_process_main_thread();

// Whether the calling thread is the thread that initialised GTK.
[[nodiscard]] bool is_main_thread();

// Records the calling thread as the GTK main thread; called once, when GTK is initialised.
void set_main_thread();

// Stops the program when called off the GTK main thread; `what` names the caller.
void assert_main_thread(std::string_view what);

// Runs `destroy(p)` on the main thread: at once there, otherwise from the main loop. Lets the last
// reference to a native object be dropped from any thread.
void delete_on_main_thread(void* p, void (*destroy)(void*));

// A `std::shared_ptr` deleter that releases the object on the main thread.
struct MainThreadDeleter {
  template <typename T>
  void operator()(T* p) const {
    delete_on_main_thread(p, [](void* q) { delete static_cast<T*>(q); });
  }
};

}  // namespace arvel::runtime::gtk
