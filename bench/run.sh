#!/usr/bin/env bash
# Runs the benchmarks: each case on the framework side and on the floor side, alternately, N times
# on one virtual display, and prints the medians and the ratios (framework / floor); then the micro
# benchmarks. Builds what it needs first.
#
#   bench/run.sh
#
# Environment: ARVEL_BUILD_DIR (default build-bench), BENCH_RUNS (default 5), BENCH_CASES (default
# "cold roundtrip payload channel events"), BENCH_MICRO=0 to skip the micro benchmarks,
# BENCH_BODIES=1 to add the floor's large-body comparison (how the body is handed to the engine),
# BENCH_NO_BUILD=1 to run what is built already, BENCH_FLOOR_CALL=headers to make the floor's
# round-trip calls carry the bridge's request body and headers (and read its answer header),
# BENCH_ROUTES=1 to add the routes floor (bench_routes: each route a call or a body can take).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ARVEL_BUILD_DIR:-$root/build-bench}
runs=${BENCH_RUNS:-5}
cases=${BENCH_CASES:-cold roundtrip payload channel events}

if [[ -z ${BENCH_ON_DISPLAY:-} ]]; then
  if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARVEL_BUILD_TESTS=OFF
  fi
  if [[ ${BENCH_NO_BUILD:-0} != 1 ]]; then
    cmake --build "$build" --target bench_app bench_cold_mendrix bench_floor bench_launch bench_micro \
      bench_routes
  fi
  export BENCH_ON_DISPLAY=1 ARVEL_BUILD_DIR=$build
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

bin=$build/bench
app=$build/bench/bench_app
page=$root/bench/page
results=$(mktemp)
# The median of the numbers in a space-separated list (awk, shared by the tables).
median_awk='
  function median(list,   a, k, i, j, t) {
    k = split(list, a, " ")
    for (i = 2; i <= k; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    if (k == 0) return "nan"
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }'

trap 'rm -f "$results"' EXIT

# run_side <case> <side> <command...>: runs one program, keeps its RESULT lines.
run_side() {
  local name=$1 side=$2
  shift 2
  local out
  if ! out=$(timeout 300 "$@" 2>/dev/null); then
    echo "warning: $side $name ended with a failure" >&2
  fi
  grep '^ERROR' <<<"$out" | sed "s/^/$side: /" >&2 || true
  grep '^RESULT' <<<"$out" | awk -v s="$side" '{ print s, $2, $3 }' >>"$results" || true
}

run_case() {
  local name=$1 side=$2
  case $name in
    cold)
      if [[ $side == floor ]]; then run_side "$name" floor "$bin/bench_launch" "$bin/bench_floor" cold
      else run_side "$name" arvel "$bin/bench_launch" "$bin/bench_cold_mendrix"; fi ;;
    *)
      if [[ $side == floor ]]; then BENCH_CASE=$name run_side "$name" floor "$bin/bench_floor" page "$page"
      else BENCH_CASE=$name run_side "$name" arvel "$app"; fi ;;
  esac
}

for name in $cases; do
  for ((i = 1; i <= runs; i++)); do
    # The side that goes first alternates, so neither always meets a warmer machine.
    if ((i % 2)); then order="floor arvel"; else order="arvel floor"; fi
    for side in $order; do run_case "$name" "$side"; done
    # The lightest peers' routes in the same round: script-message handler in and evaluation out,
    # and the handler with a reply.
    if [[ $name == roundtrip ]]; then
      BENCH_ROUTES="call:message call:reply" run_side routes peers "$bin/bench_routes"
    fi
  done
  echo "ran $name ($runs runs per side)" >&2
done

# The table: median per side, ratio framework / floor, and the target where one is set.
echo
echo "Median of $runs runs per side; ratio = framework / floor, measured side by side."
awk "$median_awk"'
  $1 == "peers" { next }
  { values[$2 "," $1] = values[$2 "," $1] " " $3; if (!($2 in seen)) { seen[$2] = 1; order[n++] = $2 } }
  BEGIN {
    target["rt_seq_calls_per_s"] = ">= 0.80"; target["rt_flight_calls_per_s"] = ">= 0.80"
    target["cold_start_ms"] = "<= 1.15"; target["cold_rss_mib"] = "<= floor + 10"
  }
  END {
    printf "%-28s %14s %14s %8s  %s\n", "metric", "floor", "framework", "ratio", "target"
    for (i = 0; i < n; i++) {
      m = order[i]; f = median(values[m ",floor"]); a = median(values[m ",arvel"])
      ratio = (f + 0 != 0) ? sprintf("%.2f", a / f) : "-"
      t = (m in target) ? target[m] : (m ~ /^payload_raw_/ ? ">= 0.90" : "")
      verdict = ""
      if (t != "") {
        ok = (t ~ /^>=/) ? (a / f >= substr(t, 4) + 0) : (m == "cold_rss_mib" ? (a - f <= 10) : (a / f <= substr(t, 4) + 0))
        verdict = ok ? " met" : " MISSED"
        if (m == "cold_rss_mib") t = t sprintf(" (+%.1f)", a - f)
      }
      printf "%-28s %14.2f %14.2f %8s  %s%s\n", m, f, a, ratio, t, verdict
    }
  }' "$results"

if grep -q '^peers ' "$results"; then
  echo
  echo "The framework's sequential round trip against the peers' routes (bench_routes, same rounds):"
  awk "$median_awk"'
    $1 == "arvel" && $2 == "rt_seq_calls_per_s" { arvel = arvel " " $3 }
    $1 == "peers" { v[$2] = v[$2] " " $3 }
    END {
      a = median(arvel)
      printf "%-40s %14s %14s %8s\n", "route", "calls/s", "framework", "ratio"
      split("calls_message_per_s calls_reply_per_s", names, " ")
      label["calls_message_per_s"] = "message (handler in, evaluation out)"
      label["calls_reply_per_s"] = "reply (handler with a reply)"
      for (i = 1; i <= 2; i++) {
        p = median(v[names[i]])
        printf "%-40s %14.2f %14.2f %8.2f\n", label[names[i]], p, a, (p + 0 != 0) ? a / p : 0
      }
    }' "$results"
fi

if [[ ${BENCH_BODIES:-0} == 1 ]]; then
  echo
  echo "Floor raw answers by how the body is handed to the engine (MB/s, median of $runs):"
  for mode in static copy chunks unsized; do
    : >"$results"
    for ((i = 1; i <= runs; i++)); do
      BENCH_FLOOR_BODY=$mode BENCH_CASE=payload run_side payload floor "$bin/bench_floor" page "$page"
    done
    awk -v mode="$mode" "$median_awk"'
      $2 ~ /^payload_raw_/ { v[$2] = v[$2] " " $3; if (!($2 in s)) { s[$2] = 1; o[n++] = $2 } }
      END { line = sprintf("%-8s", mode)
            for (i = 0; i < n; i++) { name = o[i]; sub(/^payload_raw_/, "", name); sub(/_MBps$/, "", name)
              line = line sprintf("  %s %.1f", name, median(v[o[i]])) }
            print line }' "$results"
  done
fi

if [[ ${BENCH_ROUTES:-0} == 1 ]]; then
  echo
  echo "Routes floor (bench_routes), median of $runs runs:"
  : >"$results"
  for ((i = 1; i <= runs; i++)); do
    BENCH_ROUTES="calls bodies" run_side routes floor "$bin/bench_routes"
  done
  awk "$median_awk"'
    { v[$2] = v[$2] " " $3; if (!($2 in s)) { s[$2] = 1; o[n++] = $2 } }
    END { for (i = 0; i < n; i++) printf "%-28s %14.2f\n", o[i], median(v[o[i]]) }' "$results"
fi

if [[ ${BENCH_MICRO:-1} == 1 ]]; then
  echo
  "$bin/bench_micro" --benchmark_min_time=0.2
fi
