#include "utils/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace arvel {
namespace {
thread_local bool t_unwind_on_fatal = false;
}

void fatal(std::string_view message) {
  std::string line(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (t_unwind_on_fatal) {
    throw FatalStop(std::string(message));
  }
  // Other threads may hold locks or be mid-way through native calls: end at once, without
  // running static destructors.
  std::fflush(stdout);
  _exit(k_fatal_exit_status);
}

FatalUnwindScope::FatalUnwindScope() : m_previous(t_unwind_on_fatal) { t_unwind_on_fatal = true; }
FatalUnwindScope::~FatalUnwindScope() { t_unwind_on_fatal = m_previous; }

}  // namespace arvel
