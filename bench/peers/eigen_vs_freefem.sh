#!/usr/bin/env bash
# The eigenvalue benchmark beside its peer: -Laplace u = lambda u on [0,2] x [0,1], u = 0 on
# x = 0, y = 0 and y = 1, natural on x = 2, whose eigenvalues are pi^2 (n^2 + (2m - 1)^2 / 16).
# First the engine's convergence ladder (console runs, MODES 10, quadratic cells, REGRID off, at
# about 2,500, 10,000 and 40,000 unknowns): the ten relative errors per mesh and their fall per
# fourfold unknowns. Then, in one run, Debian's freefem++ (P2 on SQUARES x SQUARES/2 squares,
# shift-invert at 0, ten pairs) and the engine's 40,000-unknown run: each one's ten values, its
# largest relative error and its wall time (whole run; the peer's eigenvalue solve apart, the
# engine's passes from its log), and the ratio of the least wall times of a few runs taking turns.
#
# usage: bench/peers/eigen_vs_freefem.sh [BUILD_DIR] [SQUARES] [LADDER] [ROUNDS]
#   BUILD_DIR  release build (default: build)
#   SQUARES    the peer's squares along x (default 140: 39,621 unknowns)
#   LADDER     NGRID values of the engine's ladder (default "32 64 128")
#   ROUNDS     timed runs of each program, taking turns; the least of each counts (default 3)
# Needs root for the peer's installation when freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
squares=${2:-140}
ladder=${3:-32 64 128}
rounds=${4:-3}
engine=$build/src/console/Varnoke8n
[ -x "$engine" ] || { echo "no $engine (build the console program)" >&2; exit 1; }

peer_install

work=$(mktemp -d /tmp/varnoke-peer-eigen-XXXXXX)
trap 'rm -rf "$work"' EXIT

exact() {
  awk 'BEGIN { pi = atan2(0, -1); k = 0
    for (m = 1; m <= 12; ++m) for (n = 1; n <= 12; ++n) v[k++] = pi * pi * (n * n + (2 * m - 1) ^ 2 / 16)
    for (i = 0; i < k; ++i) for (j = i + 1; j < k; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    for (i = 0; i < 10; ++i) printf "%.10f\n", v[i] }'
}
exact > "$work/exact.txt"

# The relative errors of a list of ten values (one a line) against the exact ones, then the largest.
errors() {
  paste "$1" "$work/exact.txt" | awk '{ e = ($1 - $2) / $2; e = e < 0 ? -e : e; printf " %.2e", e; if (e > m) m = e }
    END { printf "  max %.3e\n", m }'
}

# Writes the engine's script: rect_script FILE NGRID.
rect_script() {
  cat > "$1" << PDE
TITLE 'Rectangle eigenvalues beside the peer'
SELECT MODES = 10 ERRLIM = 1e-6 ORDER = 2 REGRID = OFF NGRID = $2 DIGITS = 12
VARIABLES u
EQUATIONS u: div(grad(u)) + lambda*u = 0
BOUNDARIES
REGION 1 START(0,0) VALUE(u) = 0 LINE TO (2,0) NATURAL(u) = 0 LINE TO (2,1) VALUE(u) = 0 LINE TO (0,1) TO CLOSE
END
PDE
}

# One engine run: engine_eigen NAME NGRID; leaves NAME.values and prints unknowns, passes and times.
engine_eigen() {
  rect_script "$work/$1.pde" "$2"
  local t0 t1
  t0=$(now)
  (cd "$work" && "$engine" -S "$1" > "$1.out" 2>&1) || { tail -20 "$work/$1.out"; exit 1; }
  t1=$(now)
  sed -n 's/^ *[0-9]*: *\([-0-9.eE+]*\)$/\1/p' "$work/$1_output/$1_eigen.txt" > "$work/$1.values"
  local log=$work/$1_output/$1_log.txt
  printf "engine NGRID %s: unknowns %s passes %s wall %s s (passes end at %s)\n" "$2" \
    "$(sed -n 's/.*DOF=\([0-9]*\).*/\1/p' "$log" | tail -1)" "$(grep -c ' Pass ' "$log")" "$(seconds "$t0" "$t1")" \
    "$(grep ' Pass ' "$log" | tail -1 | awk -F'|' '{ print $1 }' | tr -d ' +')"
  grep ' Pass ' "$log" | sed 's/^/    /'
  printf "  errors:"
  errors "$work/$1.values"
}

echo "== engine convergence ladder (P2, REGRID off, MODES 10, ERRLIM 1e-6)"
previous=""
for ngrid in $ladder; do
  engine_eigen "ladder$ngrid" "$ngrid"
  if [ -n "$previous" ]; then
    printf "  error ratio against NGRID %s (per value):" "$previous"
    paste "$work/ladder$previous.values" "$work/ladder$ngrid.values" "$work/exact.txt" |
      awk '{ a = ($1 - $3) / $3; b = ($2 - $3) / $3; printf " %.1f", (b != 0 ? a / b : 0) }'
    echo
  fi
  previous=$ngrid
done

echo "== peer: freefem++ P2 on $squares x $((squares / 2)) squares, shift-invert sigma 0, 10 pairs"
FreeFem++ -nw -ne "$here/eigen_rect.edp" "$squares" > "$work/peer.txt" 2>&1 || { tail -20 "$work/peer.txt"; exit 1; }
sed -n 's/^PEERVALUE [0-9]* //p' "$work/peer.txt" > "$work/peer.values"
peer=$(grep '^PEER ' "$work/peer.txt")
echo "peer:${peer#PEER} (CPU seconds from its clock)"
paste "$work/peer.values" | tr '\n' ' '; echo
printf "  errors:"
peer_errors=$(errors "$work/peer.values")
echo "$peer_errors"

echo "== engine: the last rung of the ladder beside the peer"
last=${ladder##* }
tr '\n' ' ' < "$work/ladder$last.values"; echo
engine_errors=$(errors "$work/ladder$last.values")
echo "  errors:$engine_errors"

# Wall times of whole runs, the two programs taking turns, ROUNDS times: on a shared machine
# the least of each is the figure (the load only ever adds).
echo "== wall times, $rounds rounds taking turns"
peer_wall="" engine_wall=""
for round in $(seq 1 "$rounds"); do
  t0=$(now)
  FreeFem++ -nw -ne "$here/eigen_rect.edp" "$squares" > /dev/null 2>&1
  t1=$(now)
  (cd "$work" && "$engine" -S "ladder$last" > /dev/null 2>&1)
  t2=$(now)
  p=$(seconds "$t0" "$t1") e=$(seconds "$t1" "$t2")
  echo "  round $round: peer $p s, engine $e s"
  peer_wall=$(awk -v a="$peer_wall" -v b="$p" 'BEGIN { print (a == "" || b < a) ? b : a }')
  engine_wall=$(awk -v a="$engine_wall" -v b="$e" 'BEGIN { print (a == "" || b < a) ? b : a }')
done
echo "  least: peer $peer_wall s, engine $engine_wall s"

echo "== side by side"
awk -v e="$engine_wall" -v p="$peer_wall" -v ee="${engine_errors##*max }" -v pe="${peer_errors##*max }" \
  'BEGIN { printf "largest error engine / peer = %.2f (target <= 1.5); peer / engine wall time = %.2f (target > 1)\n", ee / pe, p / e }'
