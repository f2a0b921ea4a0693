#!/usr/bin/env bash
# The time-dependent benchmark beside its peer: u_t = div(grad(u)) on [0,2] x [0,1] from the
# two modes sin(pi x/4) sin(pi y) + sin(7 pi x/4) sin(3 pi y), u = 0 on x = 0, y = 0, y = 1,
# natural on x = 2, to t = 0.3 with P2 elements, at about 10,000 and 40,000 unknowns. The
# engine's console runs (REGRID off) climb a TERRLIM ladder at TORDER 2 and 3; Debian's
# freefem++ steps by hand at fixed steps (backward Euler and Crank-Nicolson, matrix factored
# once, bench/peers/heat_rect.edp). Every run gives its largest relative L2 error (relative to
# u0, over t = 0.01, 0.1, 0.3 on 41 x 21 points) twice: against the exact solution, and as a
# time error against a reference run on its own mesh (the engine: TERRLIM 1e-8, TORDER 3; the
# peer: Crank-Nicolson at dt 2.5e-5). Wall times: the engine's whole console run and its
# stepping loop (from its "Timing:" lines, a run with -TM), the peer's whole run and loop.
# Equal accuracy: the peer's time interpolated log-log along its dt ladder (extrapolated past
# its ends) at each engine time error. The engine's time per step by phase (mapping,
# assembly, residual, linear solve, time error, spatial measure, plots, log) comes from a -TM
# run at TERRLIM 1e-4 (one worker: the phases of a threaded run overlap).
# With LADDER=1 the order ladder runs too (10,000 unknowns): first step 1e-3, TERRLIM halved
# six times from 1e-5, the slope of log(time error) against log(steps) for TORDER 1, 2, 3.
#
# usage: bench/peers/heat_vs_freefem.sh [BUILD_DIR] [SIZES]
#   BUILD_DIR  release build (default: build)
#   SIZES      list of PEER_N:ENGINE_NGRID pairs (default "35:63 70:131": the peer's
#              square(2N, N) and the engine's NGRID, about 10,000 and 40,000 unknowns)
# Needs root for the peer's installation when freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
sizes=${2:-"35:63 70:131"}
ladder=${LADDER:-0}
program=$build/src/console/Varnoke8n
[ -x "$program" ] || { echo "no $program (build the console program)" >&2; exit 1; }
peer_install

work=$(mktemp -d /tmp/varnoke-peer-heat-XXXXXX)
trap 'rm -rf "$work"' EXIT

# heat_script FILE NGRID TERRLIM TORDER [SELECT words]
heat_script() {
  cat > "$1" << PDE
TITLE 'heat beside the peer'
SELECT ORDER = 2 NGRID = $2 REGRID = OFF TERRLIM = $3 TORDER = $4 ${5:-}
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

# Errors of a run's values: errors VALUES REFERENCE -> "exact E time T" (largest over the
# three plot times, relative to u0). A values file holds three lines of 861 numbers.
errors() {
  python3 - "$1" "$2" << 'PY'
import math, sys
rows = [[float(v) for v in l.split()] for l in open(sys.argv[1])]
ref = [[float(v) for v in l.split()] for l in open(sys.argv[2])]
pts = [(0.05 * i, 0.05 * j) for j in range(21) for i in range(41)]
u0 = [math.sin(math.pi * x / 4) * math.sin(math.pi * y) + math.sin(7 * math.pi * x / 4) * math.sin(3 * math.pi * y) for x, y in pts]
scale = math.sqrt(sum(v * v for v in u0))
ex = ee = 0
for k, t in enumerate((0.01, 0.1, 0.3)):
    exact = [math.exp(-17 * math.pi ** 2 / 16 * t) * math.sin(math.pi * x / 4) * math.sin(math.pi * y) +
             math.exp(-193 * math.pi ** 2 / 16 * t) * math.sin(7 * math.pi * x / 4) * math.sin(3 * math.pi * y) for x, y in pts]
    ex = max(ex, math.sqrt(sum((a - b) ** 2 for a, b in zip(rows[k], exact))) / scale)
    ee = max(ee, math.sqrt(sum((a - b) ** 2 for a, b in zip(rows[k], ref[k]))) / scale)
print('exact %.3e time %.3e' % (ex, ee))
PY
}

# The engine's table values of a run: engine_values NAME > FILE
engine_values() {
  python3 - "$work/$1_output" "$1" << 'PY'
import sys
folder, name = sys.argv[1], sys.argv[2]
for k in (1, 2, 3):
    text = open('%s/%s_01_%d.tbl' % (folder, name, k)).read()
    at = text.find('DATA { u }')
    print(' '.join(text[text.find('}', at) + 1:].split()[:861]))
PY
}

# engine_run NAME [console flags]: runs NAME.pde; prints "steps S unknowns U wall W".
engine_run() {
  local t0 t1 log
  t0=$(now)
  (cd "$work" && "$program" -S ${2:-} "$1" > "$1.out" 2>&1) || { tail -20 "$work/$1.out" >&2; exit 1; }
  t1=$(now)
  log=$work/$1_output/$1_log.txt
  printf "steps %s unknowns %s wall %s" "$(grep -c '| Step ' "$log")" \
    "$(grep '| Step ' "$log" | tail -1 | sed -n 's/.*DOF=\([0-9]*\).*/\1/p')" "$(seconds "$t0" "$t1")"
}

# peer_run N DT SCHEME VALUES: prints "error E loop L wall W" (error against the exact solution).
peer_run() {
  local t0 t1
  t0=$(now)
  FreeFem++ -nw -ne "$here/heat_rect.edp" "$1" "$2" "$3" > "$work/peer.out" 2>&1 || { tail -20 "$work/peer.out" >&2; exit 1; }
  t1=$(now)
  sed -n 's/^VALUES [0-9]* //p' "$work/peer.out" > "$4"
  grep '^PEER' "$work/peer.out" | awk -v w="$(seconds "$t0" "$t1")" '{ print "unknowns", $3, "loop", $11, "wall", w }'
}

for size in $sizes; do
  peer_n=${size%%:*}
  ngrid=${size##*:}
  echo "== NGRID $ngrid beside square(2*$peer_n, $peer_n)"
  : > "$work/engine.txt"
  heat_script "$work/ref$ngrid.pde" "$ngrid" 1e-8 3
  echo "engine reference (TERRLIM 1e-8, TORDER 3): $(engine_run "ref$ngrid")"
  engine_values "ref$ngrid" > "$work/ref$ngrid.values"
  for torder in 2 3; do
    for terrlim in 1e-3 1e-4 1e-5 1e-6; do
      name=e${ngrid}_${torder}_${terrlim}
      heat_script "$work/$name.pde" "$ngrid" "$terrlim" "$torder"
      run=$(engine_run "$name")
      engine_values "$name" > "$work/$name.values"
      err=$(errors "$work/$name.values" "$work/ref$ngrid.values")
      echo "engine TORDER $torder TERRLIM $terrlim $run $err" | tee -a "$work/engine.txt"
    done
  done
  echo "-- engine time per step by phase (-TM, TERRLIM 1e-4), ms"
  for torder in 2 3; do
    name=t${ngrid}_${torder}
    heat_script "$work/$name.pde" "$ngrid" 1e-4 "$torder"
    run=$(engine_run "$name" -TM)
    steps=$(echo "$run" | awk '{ print $2 }')
    echo "TORDER $torder: $run"
    timing_sums "$work/${name}_output/${name}_debug.txt" | sort |
      awk -F'\t' -v s="$steps" '/^Step |^Stepping|^Start-up/ { printf "  %-20s %9.1f ms total %7.2f ms/step (%d)\n", $1, $2, $2 / s, $3 }'
  done

  echo "-- peer: freefem++ P2 on square(2*$peer_n, $peer_n), fixed steps"
  : > "$work/peer.txt"
  echo "peer reference (Crank-Nicolson, dt 2.5e-5): $(peer_run "$peer_n" 2.5e-5 2 "$work/peerref.values")"
  for scheme in 1 2; do
    for dt in 1e-3 5e-4 2e-4 1e-4; do
      run=$(peer_run "$peer_n" "$dt" "$scheme" "$work/peer.values")
      err=$(errors "$work/peer.values" "$work/peerref.values")
      echo "peer scheme $scheme dt $dt $run $err" | tee -a "$work/peer.txt"
    done
  done

  echo "-- side by side at equal time error (peer wall interpolated log-log along its dt ladder)"
  python3 - "$work/engine.txt" "$work/peer.txt" << 'PY'
import math, sys
engine = [l.split() for l in open(sys.argv[1])]
peer = [l.split() for l in open(sys.argv[2])]
def field(row, key): return float(row[row.index(key) + 1])
def peer_time(scheme, error):
    pts = sorted((field(r, 'time'), field(r, 'wall')) for r in peer if int(field(r, 'scheme')) == scheme)
    lo, hi = (pts[0], pts[1]) if error <= pts[1][0] else (pts[-2], pts[-1])
    for a, b in zip(pts, pts[1:]):
        if a[0] <= error <= b[0]: lo, hi = a, b
    s = (math.log(hi[1]) - math.log(lo[1])) / (math.log(hi[0]) - math.log(lo[0]))
    return math.exp(math.log(lo[1]) + s * (math.log(error) - math.log(lo[0])))
print('%-22s %6s %10s %10s %8s %10s %10s %7s %7s' % ('engine run', 'steps', 'time err', 'exact err', 'wall s', 'peer BE s', 'peer CN s', 'BE/eng', 'CN/eng'))
for r in engine:
    e, w = field(r, 'time'), field(r, 'wall')
    be, cn = peer_time(1, e), peer_time(2, e)
    print('%-22s %6d %10.3e %10.3e %8.2f %10.2f %10.2f %7.1f %7.1f' % ('TORDER %s TERRLIM %s' % (r[2], r[4]), field(r, 'steps'), e, field(r, 'exact'), w, be, cn, be / w, cn / w))
PY
done

if [ "$ladder" = 1 ]; then
  ngrid=63
  echo "== order ladder, NGRID $ngrid: DELTAT 1e-3, TERRLIM halved six times from 1e-5"
  [ -f "$work/ref$ngrid.values" ] || { heat_script "$work/ref$ngrid.pde" "$ngrid" 1e-8 3; engine_run "ref$ngrid" > /dev/null; engine_values "ref$ngrid" > "$work/ref$ngrid.values"; }
  : > "$work/ladder.txt"
  for torder in 1 2 3; do
    for terrlim in 1e-5 5e-6 2.5e-6 1.25e-6 6.25e-7 3.125e-7 1.5625e-7; do
      name=l_${torder}_${terrlim}
      heat_script "$work/$name.pde" "$ngrid" "$terrlim" "$torder" "DELTAT = 1e-3"
      run=$(engine_run "$name")
      engine_values "$name" > "$work/$name.values"
      echo "ladder TORDER $torder TERRLIM $terrlim $run $(errors "$work/$name.values" "$work/ref$ngrid.values")" | tee -a "$work/ladder.txt"
    done
  done
  python3 - "$work/ladder.txt" << 'PY'
import math, sys
rows = [l.split() for l in open(sys.argv[1])]
def field(row, key): return float(row[row.index(key) + 1])
for k in (1, 2, 3):
    pts = [(math.log(field(r, 'steps')), math.log(field(r, 'time'))) for r in rows if int(field(r, 'TORDER')) == k]
    n = len(pts); sx = sum(x for x, _ in pts); sy = sum(y for _, y in pts)
    sxx = sum(x * x for x, _ in pts); sxy = sum(x * y for x, y in pts)
    print('TORDER %d: slope of log(time error) against log(steps) %.2f' % (k, (n * sxy - sx * sy) / (n * sxx - sx * sx)))
PY
fi
