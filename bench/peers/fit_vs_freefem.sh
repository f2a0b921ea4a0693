#!/usr/bin/env bash
# The FIT benchmark beside its peer: the L2 projection of sin(pi x) sin(pi y) + x y onto
# quadratic triangles of the unit square (n x n squares of two cells each) by the engine's
# FIT (mass matrix assembly, right side and conjugate gradients to ERRLIM * OVERSHOOT = 2e-7;
# bench program FitBench) and by Debian's freefem++ (the same mass matrix and right side, its
# CG to the same relative tolerance), at equal unknowns, one after the other in this run; and
# the engine's LUMP of the same function at 1, 4 and 8 workers. Prints a table per grid and
# the growth of the times from the first grid to the last.
#
# usage: bench/peers/fit_vs_freefem.sh [BUILD_DIR] [GRIDS]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   GRIDS      squares per side, quoted (default "224 707": about 10^5 and 10^6 cells)
# Needs root for the peer's installation when freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
grids=${2:-224 707}
fit=$build/bench/FitBench
[ -x "$fit" ] || { echo "no $fit (configure with -DVARNOKE_BENCH=ON and build)" >&2; exit 1; }

# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
peer_install

work=$(mktemp -d /tmp/varnoke-peer-fit-XXXXXX)
trap 'rm -rf "$work"' EXIT
tolerance=2e-7
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

for n in $grids; do
  echo "== $n x $n squares, P2"
  VARNOKE_FIT_GRIDS=$n "$fit" --benchmark_format=json > "$work/engine_$n.json" 2> "$work/engine_$n.err" ||
    { cat "$work/engine_$n.err"; exit 1; }
  # name, real time (ms) and the counters of every run, one line each.
  awk '
    /"name"/ { gsub(/[",]/, "", $2); name = $2 }
    /"real_time"/ { gsub(/,/, "", $2); t = $2 }
    /"(cells|unknowns|iterations|assemble_ms|rhs_solve_ms|speedup|load)"/ {
      key = $1; gsub(/[":]/, "", key); gsub(/,/, "", $2); c[key] = $2 }
    /^    }/ && name != "" {
      if (name ~ /BM_Fit/)
        printf "engine FIT: cells %d unknowns %d iterations %d assemble %.0f ms rhs+solve %.0f ms total %.0f ms\n",
          c["cells"], c["unknowns"], c["iterations"], c["assemble_ms"], c["rhs_solve_ms"], t
      else {
        split(name, part, "/")
        printf "engine LUMP %s workers: %.1f ms speedup %.2f (load %.1f)\n", part[3], t, c["speedup"], c["load"]
      }
      name = ""; delete c
    }' "$work/engine_$n.json" | tee -a "$work/summary.txt"
  FreeFem++ -nw -ne "$here/fit_l2.edp" "$n" "$tolerance" > "$work/peer_$n.txt" 2>&1 ||
    { tail -20 "$work/peer_$n.txt"; exit 1; }
  peer=$(grep '^PEER' "$work/peer_$n.txt")
  echo "peer:${peer#PEER} (CPU seconds from its clock)" | tee -a "$work/summary.txt"
done

echo "== growth from the first grid to the last (target: within 12x for 10x the cells)"
awk '
  /^engine FIT/ { for (i = 1; i <= NF; ++i) if ($i == "total") fit[++nf] = $(i + 1) }
  /^engine LUMP 1 / { lump[++nl] = $5 }
  /^peer:/ { for (i = 1; i <= NF; ++i) { if ($i == "assemble_s") a = $(i + 1); if ($i == "solve_s") s = $(i + 1) }
             peer[++np] = 1000 * (a + s) }
  END {
    if (nf >= 2) printf "engine FIT x%.1f, LUMP (1 worker) x%.1f, peer x%.1f\n", fit[nf] / fit[1], lump[nl] / lump[1], peer[np] / peer[1]
    for (k = 1; k <= nf; ++k) printf "grid %d: engine FIT / peer projection = %.2f (target <= 1)\n", k, fit[k] / peer[k]
  }' "$work/summary.txt"
