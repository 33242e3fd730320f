#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang 16 and runs each for a while.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]     (default: 60 seconds, every target)
#
# The build goes to build-fuzz/ (or $ARVEL_FUZZ_BUILD_DIR). Each target runs on a copy of its seed
# corpus (fuzz/corpus/<target>/) kept in <build>/fuzz-work/<target>/corpus, so the committed
# corpus only grows when someone copies inputs back. A crash, hang, leak or broken invariant leaves
# its reproducer in <build>/fuzz-work/<target>/ and makes the script fail; replay it with
#   <build>/fuzz/fuzz_<target> <reproducer>
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ARVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
if [ $# -gt 0 ]; then shift; fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [seconds-per-target] [target...]" >&2
  exit 2
fi

all_targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$source" _fuzz.cpp)"
  all_targets+=("$name")
done
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all_targets[@]}"); fi
for target in "${targets[@]}"; do
  if [ ! -f "$root/fuzz/${target}_fuzz.cpp" ]; then
    echo "fuzz: unknown target '$target' (known: ${all_targets[*]})" >&2
    exit 2
  fi
done

"$root/scripts/setup.sh" fuzz

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DARVEL_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" >/dev/null
fi
programs=()
for target in "${targets[@]}"; do programs+=("fuzz_$target"); done
nice -n 10 cmake --build "$build" --target "${programs[@]}" -- -j2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# Reports name functions and lines only with clang's own symbolizer.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  for symbolizer in /usr/lib/llvm-16/bin/llvm-symbolizer "$(command -v llvm-symbolizer || true)"; do
    if [ -n "$symbolizer" ] && [ -x "$symbolizer" ]; then
      export ASAN_SYMBOLIZER_PATH="$symbolizer"
      break
    fi
  done
fi

failed=0
summary=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  if [ -d "$root/fuzz/corpus/$target" ]; then cp -n "$root/fuzz/corpus/$target"/* "$work/corpus/" 2>/dev/null || true; fi
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/")
  if [ -f "$root/fuzz/dict/$target.dict" ]; then options+=(-dict="$root/fuzz/dict/$target.dict"); fi
  echo "fuzz: $target for ${seconds}s" >&2
  status=0
  nice -n 10 "$build/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" >"$work/log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)"
  coverage="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$work/log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    result="ok"
  else
    failed=1
    reproducer="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$work/log" | tail -1)"
    result="FAILED (exit $status${reproducer:+, reproducer $reproducer}; log $work/log)"
  fi
  summary+=("$(printf '%-16s runs %-10s %-22s %s' "$target" "${runs:-?}" "${coverage:-cov: ?}" "$result")")
done

printf '%s\n' "${summary[@]}"
exit "$failed"
