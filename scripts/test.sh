#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Tests that need a display
# get a virtual one from Xvfb, and the run gets a session bus of its own, ended with it (programs
# that reach for the bus would otherwise start one per display and leave it running).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${ARVEL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
