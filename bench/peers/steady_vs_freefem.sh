#!/usr/bin/env bash
# The steady benchmark beside its peer: -Laplace u = 2 pi^2 sin(pi x) sin(pi y) on the unit
# square, u = 0, quadratic elements, about 640,000 unknowns, solved to the same tolerance by
# the engine's whole steady run (a job on its own thread, as the console program runs it:
# script, mesh, initial values, steady driver with REGRID off; bench program SteadyBench) and
# by Debian's freefem++ (P2 on 400 x 400 squares, its CG solver), one after the other in this
# run. Prints both L2 errors against the exact solution and both wall
# times, the engine's breakdown from its "Timing:" lines, its linear solves (iterations, time)
# and the assembly per element at 1, 4 and 8 workers (bench program CouplingBench); both
# programs' peak resident memory and bytes per unknown (the peer's from GNU time, when installed).
#
# usage: bench/peers/steady_vs_freefem.sh [BUILD_DIR] [SQUARES] [WORKERS] [SELECTORS]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   SQUARES    squares per side of the peer's mesh (default 400); the engine's NGRID is chosen
#              to give about the same number of unknowns
#   WORKERS    the engine run's worker threads (default 8)
#   SELECTORS  more SELECT words for the engine's script (for instance ILUPRECON)
# Needs root for the peer's installation when freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
squares=${2:-400}
workers=${3:-8}
selectors=${4:-}
steady=$build/bench/SteadyBench
coupling=$build/bench/CouplingBench
for program in "$steady" "$coupling"; do
  [ -x "$program" ] || { echo "no $program (configure with -DVARNOKE_BENCH=ON and build)" >&2; exit 1; }
done

peer_install

work=$(mktemp -d /tmp/varnoke-peer-steady-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The engine's mesher gives about 4.4 NGRID^2 unknowns at order 2, the peer 4 n^2 + 4 n + 1.
ngrid=$(awk -v n="$squares" 'BEGIN { printf "%d", n * sqrt(4.0 / 4.4) + 0.5 }')
# One relative tolerance for both linear solves: the engine's stops at ERRLIM * 1e-4 (its
# default OVERSHOOT), the peer's CG at eps.
errlim=1e-6
tolerance=1e-10
sine_script "$work/sine.pde" 'Sine Poisson beside the peer' 2 "$ngrid" "$errlim" "$selectors"

echo "== engine: NGRID $ngrid, ORDER 2, $workers workers, ERRLIM $errlim (linear tolerance $tolerance) $selectors"
t0=$(now)
engine_run "$steady" "$work/sine.pde" "$workers" "$work/engine.json" || { cat "$work/engine.err"; exit 1; }
t1=$(now)
engine_wall=$(seconds "$t0" "$t1")
value() { json_value "$work/engine.json" "$1"; }
engine_run_s=$(awk -v ms="$(value real_time)" 'BEGIN { printf "%.2f", ms / 1000 }')
printf "engine: unknowns %.0f cells %.0f L2 %.3e u(0.5,0.5) %.12f run %s s (process %s s)\n" \
  "$(value unknowns)" "$(value cells)" "$(value L2)" "$(value centre)" "$engine_run_s" "$engine_wall"
printf "engine memory: peak RSS %.1f MB, %.0f bytes per unknown\n" "$(value peak_rss_mb)" "$(value bytes_per_unknown)"
echo "engine breakdown (ms, summed over the run; the set solve holds mapping, assembly, residual"
echo "and linear solves; Mesh Front, Relax, Check and Sides and Lists are parts of Mesh Generation;"
echo "the rest is parse, analysis and stage end):"
timing_sums "$work"/sine_debug.txt |
  awk -F'\t' -v run="$engine_run_s" '
    { printf "  %-32s %10.1f  (%d lines)\n", $1, $2, $3 }
    /^Solve Equation Set|^Initial Values|^Stage Measure|^Mesh Generation|^Mesh Finder|^Mesh Coefficients|^Mesh Dump/ { outer += $2 }
    END { printf "  %-32s %10.1f\n", "(rest of the run)", 1000 * run - outer }' | sort
echo "engine linear steps (set, step, error, solver, iterations):"
grep -h "Linear Step\|Newton Step" "$work"/sine_log.txt | sed 's/^/  /'

echo "== engine assembly per element, 400 x 400 P2 (CouplingBench)"
# The program can stay in its toolkit's clean-up after its results are written (its worker
# team is never shut down): read the result file once it is complete, then end the program.
"$coupling" --benchmark_out="$work/coupling.json" --benchmark_out_format=json > /dev/null 2>&1 &
coupling_pid=$!
for _ in $(seq 1 1200); do
  kill -0 "$coupling_pid" 2> /dev/null || break
  [ -s "$work/coupling.json" ] && [ "$(tr -d ' \n' < "$work/coupling.json" | tail -c 2)" = "]}" ] && break
  sleep 1
done
kill "$coupling_pid" 2> /dev/null || true
wait "$coupling_pid" 2> /dev/null || true
awk -F': ' '/"name"/ { name = $2 } /"ns_per_cell"/ { gsub(/[",]/, "", name); gsub(/,/, "", $2); printf "  %-44s %8.1f ns/cell\n", name, $2 }' \
  "$work/coupling.json"

echo "== peer: freefem++ P2 on $squares x $squares squares, CG eps $tolerance"
t0=$(now)
# The peer's peak resident memory comes from GNU time when it is installed.
measure=()
[ -x /usr/bin/time ] && measure=(/usr/bin/time -f "%M" -o "$work/peer.rss")
"${measure[@]}" FreeFem++ -nw -ne "$here/poisson_p2.edp" "$squares" "$tolerance" > "$work/peer.txt" 2>&1 ||
  { tail -20 "$work/peer.txt"; exit 1; }
t1=$(now)
peer_wall=$(seconds "$t0" "$t1")
peer=$(grep '^PEER' "$work/peer.txt")
echo "peer:${peer#PEER} (CPU seconds from its clock), process $peer_wall s"
if [ -s "$work/peer.rss" ]; then
  peer_unknowns=$(echo "$peer" | awk '{ for (i = 1; i < NF; ++i) if ($i == "unknowns") print $(i + 1) }')
  awk -v kb="$(tail -1 "$work/peer.rss")" -v n="$peer_unknowns" \
    'BEGIN { printf "peer memory: peak RSS %.1f MB, %.0f bytes per unknown\n", kb * 1024 / 1e6, (n > 0 ? kb * 1024 / n : 0) }'
fi

echo "== side by side"
awk -v e="$engine_run_s" -v p="$peer_wall" 'BEGIN { printf "engine run / peer process wall time = %.2f (target <= 0.33)\n", e / p }'
