#!/usr/bin/env bash
# Builds the libFuzzer targets against the base library sources with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a short fixed time.
# Environment: FUZZ_TIME seconds per target (default 20), FUZZ_BUILD output folder (default
# build-fuzz), FUZZ_JOBS parallel compiles (default 8), CXX_FUZZ compiler (default clang++).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_TIME:-20}
jobs=${FUZZ_JOBS:-8}
cxx=${CXX_FUZZ:-clang++}
targets=(TokenizerFuzz ReadLineFuzz)

flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
wx_flags=$(wx-config --cxxflags base)
wx_libs="$(wx-config --libs base) -llapacke -llapack -lblas"

mkdir -p "$out/obj"
export cxx flags wx_flags root out
# Library objects: instrumented for coverage, without libFuzzer's main.
ls "$root"/src/baselib/*.cpp | xargs -P "$jobs" -I{} sh -c '
  src="$1"; obj="$out/obj/$(basename "${src%.cpp}").o"
  $cxx $flags -fsanitize=fuzzer-no-link $wx_flags -I"$root/src/baselib" -c "$src" -o "$obj"
' sh {}

for target in "${targets[@]}"; do
  $cxx $flags -fsanitize=fuzzer $wx_flags -I"$root/src/baselib" "$here/$target.cpp" \
    "$out"/obj/*.o $wx_libs -o "$out/$target"
done

status=0
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/corpus/$target" ] && seeds=("$here/corpus/$target")
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$out/$target-" "$corpus" "${seeds[@]}" || status=1
done
exit $status
