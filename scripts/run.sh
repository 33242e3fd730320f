#!/usr/bin/env bash
# Installs what is missing, builds Mendrix and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${ARVEL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target mendrix
exec "$build_dir/app/mendrix" "$@"
