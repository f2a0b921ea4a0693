#!/usr/bin/env bash
# Builds the libFuzzer targets through CMake with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a short fixed time.
# Environment: FUZZ_TIME seconds per target (default 20), FUZZ_BUILD output folder (default
# build-fuzz), FUZZ_JOBS parallel compiles (default nproc), CXX_FUZZ compiler (default clang++).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_TIME:-20}
jobs=${FUZZ_JOBS:-$(nproc)}
cxx=${CXX_FUZZ:-clang++}

# Through ccache when it is installed, hashed relative to the tree as the Makefile's builds are.
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DVARNOKE_FUZZ=ON -DVARNOKE_TESTS=OFF -DVARNOKE_BENCH=OFF -DVARNOKE_DESKTOP=OFF > /dev/null
cmake --build "$out" -j "$jobs"

status=0
for src in "$here"/*Fuzz.cpp; do
  target=$(basename "${src%.cpp}")
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/corpus/$target" ] && seeds=("$here/corpus/$target")
  echo "== $target for ${seconds}s"
  # Leak detection is on twice over: LeakSanitizer itself, and libFuzzer's check after every
  # input that allocates more than it frees; a leak stops the target and fails the run.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$out/fuzz/$target" -detect_leaks=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$out/$target-" "$corpus" "${seeds[@]}" || status=1
done
exit $status
