#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (QUINTARA_FUZZ) for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target>, a few at a time. A crash, a leak, a time-out of one
# input or an allocation over the limit fails the run; the input that did it is kept in
# <build>/fuzz-artifacts. Prints, per target, the inputs it ran and what it found.
# Usage: scripts/fuzz.sh <fuzz build folder> [seconds per target] [targets at a time]
set -uo pipefail
cd "$(dirname "$0")/.."
build="$1"
seconds="${2:-20}"
parallel="${3:-4}"
artifacts="$build/fuzz-artifacts"
rm -rf "$artifacts" && mkdir -p "$artifacts"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"

run_one() {
  local name="$1" seeds="fuzz/corpus/${1#fuzz_}" work
  work="$(mktemp -d)"
  # New inputs go to a work folder: the seed corpus in the repository stays as it is.
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work" "$seeds" \
    > "$artifacts/$name.log" 2>&1
  echo $? > "$artifacts/$name.status"
  rm -rf "$work"
}
export -f run_one
export build seconds artifacts

targets=$(cd "$build/fuzz" && ls fuzz_* | grep -v '\.' | sort)
[ -n "$targets" ] || { echo "no fuzz targets in $build/fuzz"; exit 1; }
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}'

failed=0
printf '%-22s %12s  %s\n' target executions outcome
for name in $targets; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$artifacts/$name.log" | tail -1)
  status=$(cat "$artifacts/$name.status" 2>/dev/null || echo 1)
  if [ "$status" = 0 ]; then
    outcome="nothing found"
  else
    failed=1
    outcome=$(grep -m1 -oE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-z-]+|SUMMARY: UndefinedBehaviorSanitizer: [a-z-]+|runtime error: .*" \
              "$artifacts/$name.log" || echo "exit $status")
  fi
  printf '%-22s %12s  %s\n' "$name" "${runs:-?}" "$outcome"
done
if [ "$failed" != 0 ]; then
  echo "fuzzing found faults: the inputs are in $artifacts, the logs beside them"
  for log in "$artifacts"/*.log; do
    name=$(basename "$log" .log)
    [ "$(cat "$artifacts/$name.status")" = 0 ] || { echo "--- $name"; tail -40 "$log"; }
  done
fi
exit "$failed"
