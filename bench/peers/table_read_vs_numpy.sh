#!/usr/bin/env bash
# The table file read beside numpy.loadtxt on the same numbers: a 1000 x 1000 grid of values
# written once as a table file (two axes, one DATA block) and once as plain rows for numpy;
# the engine's read (bench program TableReadBench, BM_TableFileRead, with std::from_chars over
# the same numbers as the floor) and Debian's numpy.loadtxt, each the best of several rounds.
#
# usage: bench/peers/table_read_vs_numpy.sh [BUILD_DIR]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
# Needs root for the peer's installation when python3-numpy is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
engine=$build/bench/TableReadBench
[ -x "$engine" ] || { echo "no $engine (configure with -DVARNOKE_BENCH=ON and build)" >&2; exit 1; }
python=/usr/bin/python3
if ! $python -c 'import numpy' 2>/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends python3-numpy >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$python - "$work" <<'PY'
import math, sys
work = sys.argv[1]
n = 1000
rows = []
for j in range(n):
    rows.append(" ".join("%.9g" % (math.sin(0.01 * i) * math.cos(0.013 * j) * 1000 + 0.5) for i in range(n)))
axis = " ".join(str(i) for i in range(n))
with open(work + "/grid.tbl", "w") as f:
    f.write("x %d %s\ny %d %s\nDATA\n" % (n, axis, n, axis))
    f.write("\n".join(rows) + "\n")
with open(work + "/grid.txt", "w") as f:
    f.write("\n".join(rows) + "\n")
PY

echo "== engine (table file: $(stat -c %s "$work/grid.tbl") bytes)"
VARNOKE_TABLE_FILE="$work/grid.tbl" "$engine" --benchmark_filter='TableFileRead|FromCharsAlone' \
  --benchmark_repetitions=5 2>/dev/null | grep -E '^(BM_|Benchmark)' | grep -v -E '_(mean|stddev|cv)' || true
echo "== numpy.loadtxt $($python -c 'import numpy; print(numpy.__version__)')"
$python - "$work/grid.txt" <<'PY'
import sys, time, numpy
best = float("inf")
for _ in range(5):
    t = time.process_time()
    a = numpy.loadtxt(sys.argv[1])
    best = min(best, time.process_time() - t)
assert a.shape == (1000, 1000)
print("numpy.loadtxt best CPU %.1f ms" % (best * 1000))
PY
