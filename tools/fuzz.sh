#!/usr/bin/env bash
# Runs every fuzz target at once for SECONDS and reports, per target, how many inputs it ran and what it
# found. New coverage goes to BUILD/fuzz-work/<target> (read first, written); the seeds and every past
# find are read from tests/fuzz/corpus/<target>. A crashing input is written straight into that corpus,
# so the normal test suite replays it from then on.
# usage: tools/fuzz.sh BUILD SECONDS
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
targets=(prefs level_table script)
work="$build/fuzz-work"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="tests/fuzz/corpus/$t/" "$work/$t" "tests/fuzz/corpus/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    found="nothing"
  else
    found="A FAULT: $(grep -m1 -E '^fuzz_|ERROR: |SUMMARY: ' "$work/$t.log"), input kept as $(grep -o -m1 "tests/fuzz/corpus/$t/[a-z]*-[0-9a-f]*" "$work/$t.log")"
    status=1
  fi
  runs=$(grep -o -m1 'stat::number_of_executed_units: [0-9]*' "$work/$t.log" | grep -o '[0-9]*$')
  printf 'fuzz_%-12s %12s runs in %ss, found %s (log: %s)\n' "$t" "${runs:-?}" "$seconds" "$found" "$work/$t.log"
done
exit $status
