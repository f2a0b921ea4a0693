#!/usr/bin/env bash
# Runs the ThreadSanitizer test programs side by side: each program is cut into SHARDS gtest
# shards (the long console programs dominate the serial run), JOBS shards run at once, each
# into its own log. A failing shard's log is printed whole; the run fails if any shard fails.
#
# usage: scripts/run-tsan.sh TESTS_DIR SUPPRESSIONS JOBS SHARDS PROGRAM...
# TSAN_SKIP (optional): a gtest negative pattern list of tests left to the release and checked
# runs (single-threaded examples too long for the instrumented program).
set -uo pipefail
dir=$1 supp=$2 jobs=$3 shards=$4
shift 4
logs=$(mktemp -d /tmp/varnoke-tsan-XXXXXX)
trap 'rm -rf "$logs"' EXIT
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp"
[ -n "${TSAN_SKIP:-}" ] && export GTEST_FILTER="-${TSAN_SKIP}"

run_shard() {
  local dir=$1 logs=$2 program=$3 index=$4 total=$5
  local log="$logs/$program.$index.log"
  if (cd "$dir" && GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$index \
        "./$program" --gtest_brief=1) > "$log" 2>&1; then
    echo "passed $program shard $index/$total"
  else
    echo "FAILED $program shard $index/$total" > "$log.failed"
    echo "FAILED $program shard $index/$total"
  fi
}
export -f run_shard

for program in "$@"; do
  for ((i = 0; i < shards; i++)); do echo "$program $i $shards"; done
done | xargs -P "$jobs" -L 1 bash -c 'run_shard "$0" "$1" "$2" "$3" "$4"' "$dir" "$logs" > "$logs/summary"
failed=0
for f in "$logs"/*.failed; do
  [ -e "$f" ] || continue
  failed=1
  cat "${f%.failed}"
  cat "$f"
done
echo "ThreadSanitizer: $(grep -c '^passed' "$logs/summary") shards passed, $(grep -c '^FAILED' "$logs/summary") failed"
exit $failed
