// Starts a program with the CLOCK_MONOTONIC time of its start in BENCH_T0_NS, so that the
// program can tell how long it took to get somewhere. Both sides of a cold-start comparison are
// started through it.
//   bench_launch <program> [args...]
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_launch <program> [args...]\n", stderr);
    return 2;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::string t0 = std::to_string(now.tv_sec * 1'000'000'000LL + now.tv_nsec);
  setenv("BENCH_T0_NS", t0.c_str(), 1);
  execvp(argv[1], argv + 1);
  std::perror("bench_launch: exec");
  return 127;
}
