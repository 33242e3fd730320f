#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace arvel {

// The name the current thread was started with by `spawn_named_thread` ("main" for a thread
// that called `set_current_thread_name("main")`, empty otherwise). The operating system keeps
// at most 15 bytes of a name; this keeps all of it.
[[nodiscard]] std::string current_thread_name();
void set_current_thread_name(std::string_view name);

// The stack size the current thread was given by `spawn_named_thread`, 0 when unknown.
[[nodiscard]] std::size_t current_thread_stack_size();

struct ThreadSpawnError {
  std::string message;  // the operating system's text
};

// Runs `body` on a new thread named `name` with a stack of exactly `stack_size` bytes and waits
// for it to finish. The caller does nothing else meanwhile.
[[nodiscard]] std::expected<void, ThreadSpawnError> run_on_named_thread(std::string_view name,
                                                                        std::size_t stack_size,
                                                                        std::function<void()> body);

}  // namespace arvel
