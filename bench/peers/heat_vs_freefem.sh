#!/usr/bin/env bash
# The time-dependent benchmark beside its peer: u_t = div(grad(u)) on [0,2] x [0,1] from the
# two modes sin(pi x/4) sin(pi y) + sin(7 pi x/4) sin(3 pi y), u = 0 on x = 0, y = 0, y = 1,
# natural on x = 2, to t = 0.3 with P2 elements on about UNKNOWNS unknowns. The engine's console
# runs (REGRID off) climb a TERRLIM ladder at TORDER 2 and 3; Debian's freefem++ steps by hand
# at fixed steps (backward Euler and Crank-Nicolson, matrix factored once, bench/peers/
# heat_rect.edp). Each run prints the largest L2 error against the exact solution on 41 x 21
# points, relative to u0, over t = 0.01, 0.1, 0.3, and its wall time (the peer also its
# stepping loop). Equal accuracy: the peer's time interpolated log-log along its dt ladder
# (extrapolated past its ends) at each engine error.
#
# usage: bench/peers/heat_vs_freefem.sh [BUILD_DIR] [PEER_N] [ENGINE_NGRID]
#   BUILD_DIR     release build (default: build)
#   PEER_N        the peer's mesh: square(2N, N) (default 35: 10,011 unknowns)
#   ENGINE_NGRID  the engine's NGRID (default 63: about 10,000 unknowns)
# Needs root for the peer's installation when freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
peer_n=${2:-35}
ngrid=${3:-63}
program=$build/src/console/Varnoke8n
[ -x "$program" ] || { echo "no $program (build the console program)" >&2; exit 1; }
peer_install

work=$(mktemp -d /tmp/varnoke-peer-heat-XXXXXX)
trap 'rm -rf "$work"' EXIT

heat_script() {
  cat > "$1" << PDE
TITLE 'heat beside the peer'
SELECT ORDER = 2 NGRID = $ngrid REGRID = OFF TERRLIM = $2 TORDER = $3
VARIABLES u
DEFINITIONS
  exact = exp(-17*pi^2/16*t)*sin(pi*x/4)*sin(pi*y) + exp(-193*pi^2/16*t)*sin(7*pi*x/4)*sin(3*pi*y)
EQUATIONS u: dt(u) = div(grad(u))
INITIAL VALUES u = sin(pi*x/4)*sin(pi*y) + sin(7*pi*x/4)*sin(3*pi*y)
BOUNDARIES
  REGION 1
    START(0,0) VALUE(u) = 0 LINE TO (2,0) NATURAL(u) = 0 LINE TO (2,1) VALUE(u) = 0 LINE TO (0,1) TO CLOSE
TIME 0 TO 0.3
PLOTS
  FOR T = 0.01 0.1 0.3
  TABLE(u, exact) POINTS=(41,21) EXPORT
END
PDE
}

# The largest relative error over a run's three tables: engine_error NAME.
engine_error() {
  python3 - "$work/$1_output" "$1" << 'PY'
import math, sys
folder, name = sys.argv[1], sys.argv[2]
def block(text, key):
    at = text.find('DATA { %s }' % key)
    return [float(v) for v in text[text.find('}', at) + 1:].split()[:41 * 21]]
u0 = [math.sin(math.pi * 0.05 * i / 4) * math.sin(math.pi * 0.05 * j) + math.sin(7 * math.pi * 0.05 * i / 4) * math.sin(3 * math.pi * 0.05 * j)
      for j in range(21) for i in range(41)]
scale = math.sqrt(sum(v * v for v in u0))
worst = 0
for k in (1, 2, 3):
    text = open('%s/%s_01_%d.tbl' % (folder, name, k)).read()
    u, e = block(text, 'u'), block(text, 'exact')
    worst = max(worst, math.sqrt(sum((a - b) ** 2 for a, b in zip(u, e))) / scale)
print('%.3e' % worst)
PY
}

echo "== engine: NGRID $ngrid, ORDER 2, REGRID off, console runs"
: > "$work/engine.txt"
for torder in 2 3; do
  for terrlim in 1e-3 1e-4 1e-5 1e-6; do
    name=e${torder}_${terrlim}
    heat_script "$work/$name.pde" "$terrlim" "$torder"
    t0=$(now)
    (cd "$work" && "$program" -S "$name" > "$name.out" 2>&1) || { tail -20 "$work/$name.out"; exit 1; }
    t1=$(now)
    log=$work/${name}_output/${name}_log.txt
    steps=$(grep -c '| Step ' "$log")
    unknowns=$(grep '| Step ' "$log" | tail -1 | sed -n 's/.*DOF=\([0-9]*\).*/\1/p')
    error=$(engine_error "$name")
    printf "engine TORDER %d TERRLIM %s unknowns %s steps %s error %s wall %s s\n" \
      "$torder" "$terrlim" "$unknowns" "$steps" "$error" "$(seconds "$t0" "$t1")" | tee -a "$work/engine.txt"
  done
done

echo "== peer: freefem++ P2 on square(2*$peer_n, $peer_n), fixed steps"
: > "$work/peer.txt"
for scheme in 1 2; do
  for dt in 1e-3 5e-4 2e-4 1e-4; do
    t0=$(now)
    FreeFem++ -nw -ne "$here/heat_rect.edp" "$peer_n" "$dt" "$scheme" > "$work/peer.out" 2>&1 ||
      { tail -20 "$work/peer.out"; exit 1; }
    t1=$(now)
    line=$(grep '^PEER' "$work/peer.out")
    echo "${line} wall $(seconds "$t0" "$t1")" | tee -a "$work/peer.txt"
  done
done

echo "== side by side (peer wall time at the engine's error, log-log along its dt ladder)"
python3 - "$work/engine.txt" "$work/peer.txt" << 'PY'
import math, sys
engine = [l.split() for l in open(sys.argv[1])]
peer = [l.split() for l in open(sys.argv[2])]
def field(row, key): return float(row[row.index(key) + 1])
def peer_time(scheme, error):
    pts = sorted((field(r, 'error'), field(r, 'wall')) for r in peer if int(field(r, 'scheme')) == scheme)
    lo, hi = (pts[0], pts[1]) if error <= pts[1][0] else (pts[-2], pts[-1])
    for a, b in zip(pts, pts[1:]):
        if a[0] <= error <= b[0]: lo, hi = a, b
    s = (math.log(hi[1]) - math.log(lo[1])) / (math.log(hi[0]) - math.log(lo[0]))
    return math.exp(math.log(lo[1]) + s * (math.log(error) - math.log(lo[0])))
print('%-24s %10s %9s %12s %12s %8s %8s' % ('engine run', 'error', 'wall s', 'peer BE s', 'peer CN s', 'BE/eng', 'CN/eng'))
for r in engine:
    e, w = field(r, 'error'), field(r, 'wall')
    be, cn = peer_time(1, e), peer_time(2, e)
    print('%-24s %10.3e %9.2f %12.2f %12.2f %8.1f %8.1f' % ('TORDER %s TERRLIM %s' % (r[2], r[4]), e, w, be, cn, be / w, cn / w))
PY
