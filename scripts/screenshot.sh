#!/usr/bin/env bash
# Starts mendrix on a virtual 1920 x 1080 display and saves a picture of its window to
# docs/mendrix.png (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/mendrix.png}
build_dir=${ARVEL_BUILD_DIR:-build}
cmake --build "$build_dir" --target mendrix >/dev/null
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$0/app/mendrix" & pid=$!
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^Mendrix$" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$1"
  kill "$pid"
' "$build_dir" "$out"
echo "saved $out"
