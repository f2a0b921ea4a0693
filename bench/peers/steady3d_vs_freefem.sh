#!/usr/bin/env bash
# The 3D steady benchmark beside its peer: Laplace's equation on the unit cube with the
# harmonic u = sinh(5x) cos(3y) cos(4z) / sinh(5) as its value on the whole boundary,
# quadratic elements, about 10^6 unknowns by default, solved to the same relative tolerance
# by the console program (a layered cube, z = 0 to 1 over the unit square, REGRID off, its
# "Timing:" lines from -TM) and by Debian's freefem++ (P2 on the tetrahedra of its cube() on
# n x n x n cubes, its CG solver), one after the other in this run. Prints each program's
# unknowns, L2 error against the exact u (computed by each program itself), solve time and
# whole-run wall time, and the ratios.
#
# usage: bench/peers/steady3d_vs_freefem.sh [BUILD_DIR] [CUBES] [NGRID]
#   BUILD_DIR  release build (default: build)
#   CUBES      cubes per side of the peer's mesh (default 50: 1,030,301 unknowns)
#   NGRID      the engine's NGRID (default 1.04 CUBES, which gives about as many unknowns:
#              the layer mesher gives about 7.3 NGRID^3 at order 2 near 10^6 unknowns, a
#              little more on coarser grids, the peer (2 n + 1)^3)
# Needs root for the peer's installation when freefem++ or its plugins are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cubes=${2:-50}
ngrid=${3:-$(awk -v n="$cubes" 'BEGIN { printf "%d", 1.04 * n + 0.5 }')}
engine=$build/src/console/Varnoke8n
[ -x "$engine" ] || { echo "no $engine (build the console program)" >&2; exit 1; }

peer_install
# The peer's cube() lives in its msh3 plugin.
msh3_folder=$(peer_plugin_folder msh3) || { echo "the peer's msh3 plugin is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/varnoke-peer-steady3d-XXXXXX)
trap 'rm -rf "$work"' EXIT

# One relative tolerance for both linear solves: the engine's stops at ERRLIM * 1e-4 (its
# default OVERSHOOT), the peer's CG at eps.
errlim=1e-6
tolerance=1e-10
cat > "$work/cube.pde" << PDE
TITLE 'Harmonic cube beside the peer'
COORDINATES
  CARTESIAN3
SELECT
  REGRID = OFF ORDER = 2 NGRID = $ngrid ERRLIM = $errlim
VARIABLES
  u
DEFINITIONS
  exact = sinh(5*x)*cos(3*y)*cos(4*z)/sinh(5)
EQUATIONS
  u: div(grad(u)) = 0
EXTRUSION
  z = 0, 1
BOUNDARIES
  SURFACE 1 VALUE(u) = exact
  SURFACE 2 VALUE(u) = exact
  REGION 1
    START(0,0) VALUE(u) = exact
    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
PLOTS
  SUMMARY EXPORT
    REPORT(sqrt(integral((u - exact)^2)))
END
PDE

echo "== engine: layered cube, NGRID $ngrid, ORDER 2, ERRLIM $errlim (linear tolerance $tolerance)"
t0=$(now)
(cd "$work" && "$engine" -TM -S cube > cube.out 2>&1) || { tail -20 "$work/cube.out"; exit 1; }
t1=$(now)
engine_wall=$(seconds "$t0" "$t1")
out=$work/cube_output
log=$out/cube_log.txt
for file in "$log" "$out/cube.p01" "$out/cube_debug.txt"; do
  [ -f "$file" ] || { echo "the engine's run left no $file" >&2; tail -20 "$work/cube.out" >&2; exit 1; }
done
engine_unknowns=$(sed -n 's/.*DOF=\([0-9]*\).*/\1/p' "$log" | tail -1)
engine_cells=$(sed -n 's/.*Cells=\([0-9]*\).*/\1/p' "$log" | tail -1)
engine_l2=$(sed -n 's/.*integral((u - exact)^2))= *\([-0-9.eE+]*\).*/\1/p' "$out/cube.p01" | tail -1)
# A run that ends without its figures (a changed log or report format) stops here with the
# file it was read from, rather than dividing by nothing below.
[ -n "$engine_unknowns" ] || { echo "no DOF= line in the engine's log $log" >&2; tail -20 "$log" >&2; exit 1; }
[ -n "$engine_l2" ] || { echo "no L2 figure in the engine's report $out/cube.p01" >&2; exit 1; }
timing_sums "$out/cube_debug.txt" > "$work/engine.timing"
sum_of() { awk -F'\t' -v k="$1" '$1 == k { s += $2 } END { printf "%.2f", s / 1000 }' "$work/engine.timing"; }
engine_mesh=$(sum_of "Mesh Generation")
engine_set=$(sum_of "Solve Equation Set 1")
engine_initial=$(sum_of "Initial Values")
# The solve as the peer's solve_s counts it: initial values, assembly and linear solves.
engine_solve=$(awk -v a="$engine_set" -v b="$engine_initial" 'BEGIN { printf "%.2f", a + b }')
threads=$(sed -n 's/.* \([0-9]*\) Threads .*/\1/p' "$log" | head -1)
echo "engine: unknowns $engine_unknowns tetrahedra $engine_cells L2 $engine_l2 threads ${threads:-?}"
echo "engine: mesh $engine_mesh s, initial values $engine_initial s, set solve $engine_set s, run (process) $engine_wall s"
echo "engine breakdown (ms, summed over the run):"
sed 's/^/  /' "$work/engine.timing" | sort | grep -v "reciprocity\|Check Co" || true
echo "engine linear steps:"
grep -h "Linear Step\|Newton Step" "$log" | sed 's/^/  /' || true

echo "== peer: freefem++ P2 on the tetrahedra of $cubes x $cubes x $cubes cubes, CG eps $tolerance"
t0=$(now)
FF_LOADPATH=$msh3_folder FreeFem++ -nw -ne "$here/harmonic_cube_p2.edp" "$cubes" "$tolerance" > "$work/peer.txt" 2>&1 ||
  { tail -20 "$work/peer.txt"; exit 1; }
t1=$(now)
peer_wall=$(seconds "$t0" "$t1")
peer=$(grep '^PEER' "$work/peer.txt" || true)
[ -n "$peer" ] || { echo "no PEER line in the peer's output:" >&2; tail -20 "$work/peer.txt" >&2; exit 1; }
echo "peer:${peer#PEER} (CPU seconds from its clock), process $peer_wall s"
field() { echo "$peer" | awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }'; }

echo "== side by side (engine on ${threads:-?} threads, the peer on one; the peer's solve is CPU time)"
awk -v eu="$engine_unknowns" -v pu="$(field unknowns)" -v el="$engine_l2" -v pl="$(field L2)" \
    -v es="$engine_solve" -v ps="$(field solve_s)" -v ew="$engine_wall" -v pw="$peer_wall" 'BEGIN {
  printf "unknowns engine / peer = %.3f\n", eu / pu
  printf "L2 error engine / peer = %.2f (target <= 1)\n", el / pl
  printf "solve time engine / peer = %.2f (target < 1)\n", es / ps
  printf "whole run wall time engine / peer = %.2f (target < 1)\n", ew / pw }'
