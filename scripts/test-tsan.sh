#!/usr/bin/env bash
# Builds the tests of cross-thread behaviour (CTest label "threads": the runtime, the headless
# shell and the framework on it) with ThreadSanitizer in build-tsan (or $ARVEL_TSAN_BUILD_DIR)
# and runs them. A data race fails the test that hit it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${ARVEL_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DARVEL_SANITIZER=thread -DARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target arvel_threading_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600 -L threads "$@"
