#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace arvel {

// Exit status of a fatal stop, the same status an uncaught failure ends a process with.
inline constexpr int k_fatal_exit_status = 101;

// Thrown by `fatal` on a thread that asked to unwind instead of ending the process
// (see `FatalUnwindScope`); carries the message that was already written to standard error.
class FatalStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stops on a broken invariant: writes `message` and a newline to standard error and ends the
// process with status 101. On a thread inside a `FatalUnwindScope` it throws `FatalStop` after
// writing the message, so that the thread's owner can report the failure itself.
[[noreturn]] void fatal(std::string_view message);

// While alive, `fatal` on the current thread throws `FatalStop` instead of ending the process.
class FatalUnwindScope {
 public:
  FatalUnwindScope();
  ~FatalUnwindScope();
  FatalUnwindScope(const FatalUnwindScope&) = delete;
  FatalUnwindScope& operator=(const FatalUnwindScope&) = delete;

 private:
  bool m_previous;
};

}  // namespace arvel
