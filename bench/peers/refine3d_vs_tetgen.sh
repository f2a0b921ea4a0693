#!/usr/bin/env bash
# The 3D refinement benchmark beside its peer: the P1 Kuhn cube of the bench program
# RefineBench (BM_RefinePeaked3, 6 n^3 cells) refined by the engine's driver under its peaked
# measure, and the same starting mesh refined by Debian's tetgen (`-r` with a volume bound,
# once plain and once with its quality option `-q`) to the same cell count: the bound is
# bisected until tetgen's count is within 3% of the engine's. One reader (tet_quality.py,
# meshio) measures every mesh: cells, smallest dihedral angle, share of slivers
# (a dihedral below 10 degrees), volume.
#
# usage: bench/peers/refine3d_vs_tetgen.sh [BUILD_DIR] [N...]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   N          cube divisions among 12 26 55 (about 10^4, 10^5, 10^6 cells; default: 12 26)
# Needs root for the peer's installation when tetgen or numpy is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/tet_common.sh
source "$here/tet_common.sh"
tet_start RefineBench "12 26" "$@"
tet_install "numpy, meshio" "python3-numpy python3-meshio" tetgen

work=$(mktemp -d /tmp/varnoke-peer-refine3-XXXXXX)
trap 'rm -rf "$work"' EXIT

# tetgen's refinement of start-N under the bound V with switches S: prints its cell count.
peer() {  # N V S
  rm -f "$work/start-$1.1."*
  (cd "$work" && tetgen "-r$3Q" "-a$2" "start-$1" >/dev/null)
  measure "$work/start-$1.1" | cut -d' ' -f1
}

printf '%-12s %6s %10s %14s %14s %14s\n' mesher n cells min_dihedral sliver_share volume
for n in $sizes; do
  VARNOKE_REFINE3_DUMP=$work "$engine" --benchmark_filter="BM_RefinePeaked3/$n/" >"$work/bench-$n.txt" 2>&1 ||
    { tail -5 "$work/bench-$n.txt" >&2; exit 1; }
  read -r cells least share volume < <(measure "$work/refined-$n")
  printf '%-12s %6s %10s %14s %14s %14s\n' varnoke "$n" "$cells" "$least" "$share" "$volume"
  target=$cells
  for switches in "" q; do
    # Bisect the volume bound (on its logarithm) between one tenth and twice the largest cell.
    lo=$(awk -v n="$n" 'BEGIN { printf "%.10g", 0.1 / (6 * n^3) }')
    hi=$(awk -v n="$n" 'BEGIN { printf "%.10g", 2.0 / (6 * n^3) }')
    # The count jumps where the bound crosses a class of cell volumes, so the closest count
    # met is kept when none falls within 3%.
    best=$hi best_gap=-1
    for _ in $(seq 1 24); do
      bound=$(awk -v a="$lo" -v b="$hi" 'BEGIN { printf "%.10g", sqrt(a * b) }')
      got=$(peer "$n" "$bound" "$switches")
      gap=$(awk -v g="$got" -v t="$target" 'BEGIN { d = g - t; printf "%d", d < 0 ? -d : d }')
      if [ "$best_gap" -lt 0 ] || [ "$gap" -lt "$best_gap" ]; then best=$bound best_gap=$gap; fi
      awk -v g="$got" -v t="$target" 'BEGIN { exit !(g > 0.97 * t && g < 1.03 * t) }' && break
      if [ "$got" -gt "$target" ]; then lo=$bound; else hi=$bound; fi
    done
    peer "$n" "$best" "$switches" >/dev/null
    read -r cells least share volume < <(measure "$work/start-$n.1")
    printf '%-12s %6s %10s %14s %14s %14s\n' "tetgen -r$switches" "$n" "$cells" "$least" "$share" "$volume"
  done
done
