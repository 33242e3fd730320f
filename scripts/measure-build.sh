#!/usr/bin/env bash
# Measures the build of the current tree and prints:
#   - a clean build of everything (framework, mendrix, tests, benchmarks): wall and CPU seconds,
#     in a scratch build directory configured as scripts/test.sh configures build/;
#   - the rebuild of mendrix after touching one command source (wall and CPU seconds);
#   - the sizes of the shipped mendrix, its separate debug file, libarvel_core.a and its objects.
#
#   scripts/measure-build.sh                  clean build in build-measure/ (removed first)
#   scripts/measure-build.sh --incremental    skip the clean build: reuse the configured directory
#
# The directory is build-measure, or $ARVEL_MEASURE_BUILD_DIR. CPU seconds are the user + system
# time of the build and of every compiler and linker it ran; other load on the machine changes
# them far less than wall time. Everything runs under nice, as the build scripts' users share the
# machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

clean=1
case "${1:-}" in
  "") ;;
  --incremental) clean=0 ;;
  *) echo "usage: scripts/measure-build.sh [--incremental]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
build_dir=${ARVEL_MEASURE_BUILD_DIR:-build-measure}
if [ -e "$build_dir" ] && [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "measure-build: $build_dir exists and is no build directory; not touching it" >&2
  exit 2
fi

# timed <label> <command...>: runs the command under nice, prints its wall and CPU seconds (the
# shell's time keyword counts the command and every process it waited for).
timed() {
  local label=$1 times
  shift
  if ! times=$( { TIMEFORMAT='%R %U %S'; time nice -n 10 "$@" >"$log" 2>&1; } 2>&1 ); then
    echo "measure-build: $label failed; the end of its output:" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  awk -v l="$label" -v t="$times" \
    'BEGIN { split(t, a, " "); printf "%-52s %9.1f s wall %9.1f s CPU\n", l, a[1], a[2] + a[3] }'
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT

echo "tree: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')$(git -C "$root" diff --quiet 2>/dev/null || echo ' (with changes)'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$clean" -eq 1 ]; then
  rm -rf "$build_dir"
  timed "configure" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  timed "clean build of everything" cmake --build "$build_dir"
else
  timed "configure" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  timed "bring the build up to date" cmake --build "$build_dir"
fi

# One command source of the framework; mendrix links it.
command_source=""
for candidate in core/window/window_setter_commands.cpp core/window/window_getter_commands.cpp \
    core/window/window_action_commands.cpp core/webview/webview_commands.cpp; do
  if [ -f "$candidate" ]; then command_source=$candidate; break; fi
done
if [ -z "$command_source" ]; then
  command_source=$(find core -name '*_commands.cpp' | sort | head -1)
fi
if [ -n "$command_source" ]; then
  # Touched for the measurement, then given its old time back, so that other build directories of
  # the tree do not rebuild it.
  stamp=$(mktemp)
  touch -r "$command_source" "$stamp"
  touch "$command_source"
  timed "mendrix after touching $(basename "$command_source")" cmake --build "$build_dir" --target mendrix
  touch -r "$stamp" "$command_source"
  rm -f "$stamp"
else
  echo "measure-build: no command source found under core/" >&2
fi

size() {
  if [ -f "$2" ]; then
    awk -v l="$1" -v b="$(stat -c %s "$2")" 'BEGIN { printf "%-52s %9.1f MB (%d bytes)\n", l, b / 1e6, b }'
  else
    printf '%-52s missing (%s)\n' "$1" "$2"
  fi
}
size "mendrix (shipped, stripped)" "$build_dir/app/mendrix"
size "mendrix.debug" "$build_dir/app/mendrix.debug"
size "libarvel_core.a" "$build_dir/core/libarvel_core.a"
# A thin archive only indexes its objects: their sizes are what the framework's code takes.
objects=$(find "$build_dir/core/CMakeFiles/arvel_core.dir" -name '*.o' -printf '%s\n' 2>/dev/null |
  awk '{ s += $1 } END { print s + 0 }')
awk -v l="objects of libarvel_core.a" -v b="$objects" 'BEGIN { printf "%-52s %9.1f MB (%d bytes)\n", l, b / 1e6, b }'
