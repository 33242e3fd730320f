// Runs the context-creation thread with a generator that fails, the way a program whose compiled-in
// data is broken would; the test that starts this program checks what it prints and its status.
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "core/app/context.h"
#include "utils/fatal.h"

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "fatal";
  arvel::Context context = arvel::generate_context_on_thread([mode]() -> arvel::Context {
    if (mode == "throw") throw std::runtime_error("unexpected failure");
    arvel::fatal("invalid package version: unexpected end of input while parsing version number");
  });
  std::puts("a window would open now");
  return 0;
}
