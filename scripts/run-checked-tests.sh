#!/usr/bin/env bash
# Runs the checked (AddressSanitizer + UndefinedBehaviorSanitizer) test suite. The desktop
# program tests drive a slow instrumented program on a virtual X server with synthetic keys and
# clicks, and now and then one of them sees an event arrive before the window is ready for it;
# those, and only those, get one more run when they fail. A failing test of any other kind, or a
# GUI test failing twice, fails the stage.
#
# usage: scripts/run-checked-tests.sh BUILD_DIR JOBS
set -uo pipefail
cd "$1"
jobs=$2
export ASAN_OPTIONS=detect_leaks=1:handle_segv=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0:allow_user_segv_handler=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j "$jobs" && exit 0
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
gui=$(ctest -N -L gui | sed -n 's/^ *Test *#[0-9]*: *//p')
while IFS=: read -r _ name; do
  if ! grep -qx "$name" <<< "$gui"; then
    echo "checked tests: $name failed and is not a desktop program test"
    exit 1
  fi
done < "$failed"
echo "checked tests: running the failed desktop program tests once more"
ctest --output-on-failure --rerun-failed
