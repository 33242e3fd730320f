#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan (or $ARVEL_ASAN_BUILD_DIR) and runs every test. A memory error, a leak of our own
# code or undefined behaviour fails the test that hit it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${ARVEL_ASAN_BUILD_DIR:-build-asan}
# -O1 keeps the instrumented suite fast enough; line tables are enough for the reports.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DARVEL_SANITIZER=address -DARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir"
suppressions="$PWD/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
