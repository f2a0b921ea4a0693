#!/usr/bin/env bash
# Runs the solver core benchmark beside Eigen's ConjugateGradient: installs Eigen 3 (Debian's
# header-only libeigen3-dev, needed by this benchmark only) when missing, builds the release
# tree with benchmarks, then runs the program the given number of times (default 3), one
# after the other, each writing bench-solver-core-<k>.json in the build tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
if ! dpkg-query -W -f='${Status}' libeigen3-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq --no-install-recommends libeigen3-dev
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DVARNOKE_BENCH=ON >/dev/null
cmake --build "$root/build" -j 6 --target SolverCoreEigenBench
for k in $(seq 1 "$runs"); do
  "$root/build/bench/SolverCoreEigenBench" --benchmark_out="$root/build/bench-solver-core-$k.json" \
    --benchmark_out_format=json
done
