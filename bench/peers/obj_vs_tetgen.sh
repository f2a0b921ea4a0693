#!/usr/bin/env bash
# The OBJ volume build beside its peer: a closed cylinder (radius 1, height 2) written as an
# OBJ surface by cylinder_obj.py is imported by the console program (BOUNDARIES IMPORT OBJ)
# and filled with tetrahedra; the mesh is read from the initial-mesh transfer file the grid
# stage writes (xfr_tets.py turns it into a .node/.ele pair). The very same triangles, as a
# .off file, are filled by Debian's tetgen (`-pq` with a volume bound bisected until its count
# is within 10% of ours). One reader (tet_quality.py, meshio) measures both meshes:
# tetrahedra, smallest dihedral angle, share of slivers (a dihedral below 10 degrees).
# Our time is the grid stage's "Mesh Generation" timing (console switch -TM), tetgen's the
# wall time of its run.
#
# usage: bench/peers/obj_vs_tetgen.sh [BUILD_DIR] [M...]
#   BUILD_DIR  release build holding src/console/Varnoke8n (default: build)
#   M          segments round the cylinder (default: 104, about 10^5 tetrahedra)
# Needs root for the peer's installation when tetgen or meshio is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
sizes=${*:-104}
engine=$build/src/console/Varnoke8n
[ -x "$engine" ] || { echo "no $engine (build the target Varnoke8n)" >&2; exit 1; }
python=/usr/bin/python3
missing=""
command -v tetgen >/dev/null 2>&1 || missing="$missing tetgen"
"$python" -c 'import numpy, meshio' >/dev/null 2>&1 || missing="$missing python3-numpy python3-meshio"
if [ -n "$missing" ]; then
  echo "installing the peer:$missing (Debian)"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null
fi
command -v tetgen >/dev/null 2>&1 || { echo "the peer tetgen is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/varnoke-peer-obj-XXXXXX)
trap 'rm -rf "$work"' EXIT
measure() { "$python" "$here/tet_quality.py" "$@"; }
now() { date +%s.%N; }

# tetgen's fill of cylinder-M.off under the bound V: its seconds in the file "tetgen-M.s",
# its cell count printed.
peer() {  # M V
  rm -f "$work/cylinder-$1.1."*
  local t0 t1
  t0=$(now)
  (cd "$work" && tetgen -pqQ "-a$2" "cylinder-$1.off" >/dev/null)
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }' > "$work/tetgen-$1.s"
  measure "$work/cylinder-$1.1" | cut -d' ' -f1
}

row() {  # mesher M seconds mesh
  read -r count least share _ < <(measure "$4")
  awk -v m="$1" -v n="$2" -v t="$3" -v c="$count" -v l="$least" -v s="$share" \
    'BEGIN { printf "%-10s %5s %10d %9.3f %12.0f %13s %12s\n", m, n, c, t, c / t, l, s }'
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %5s %10s %9s %12s %13s %12s\n' mesher M tetrahedra seconds tets_per_s min_dihedral sliver_share
for m in $sizes; do
  "$python" "$here/cylinder_obj.py" "$m" "$work/cylinder-$m" >/dev/null
  script=$work/cylinder-$m.pde
  cat > "$script" <<PDE
TITLE 'Cylinder read from an OBJ surface'
COORDINATES
  CARTESIAN3
SELECT
  ORDER = 1
VARIABLES
  u
MATERIALS
  'cylinder' : k = 1
BOUNDARY CONDITIONS
  'bottom' : VALUE(u) = 0
  'top' : VALUE(u) = 1
  'wall' : NATURAL(u) = 0
EQUATIONS
  u: div(k*grad(u)) = 0
BOUNDARIES
  IMPORT OBJ 'cylinder-$m.obj'
END
PDE
  (cd "$work" && "$engine" -TM -S "cylinder-$m" > "run-$m.txt" 2>&1) || { tail -8 "$work/run-$m.txt" >&2; exit 1; }
  out=$work/cylinder-${m}_output
  "$python" "$here/xfr_tets.py" "$out/cylinder-${m}_initialmesh.xfr" "$work/ours-$m" >/dev/null
  seconds=$(sed -n 's/^Timing: Mesh Generation ms=\([0-9.]*\)$/\1/p' "$out/cylinder-${m}_debug.txt" |
    awk '{ s += $1 } END { printf "%.3f", s / 1000 }')
  row varnoke "$m" "$seconds" "$work/ours-$m"
  target=$(measure "$work/ours-$m" | cut -d' ' -f1)
  # Bisect the bound (on its logarithm) between a tenth and ten times our mean cell volume.
  mean=$(awk -v t="$target" 'BEGIN { printf "%.10g", 6.2832 / t }')
  lo=$(awk -v v="$mean" 'BEGIN { printf "%.10g", v / 10 }')
  hi=$(awk -v v="$mean" 'BEGIN { printf "%.10g", v * 10 }')
  best=$hi best_gap=-1
  for _ in $(seq 1 20); do
    bound=$(awk -v a="$lo" -v b="$hi" 'BEGIN { printf "%.10g", sqrt(a * b) }')
    got=$(peer "$m" "$bound")
    gap=$(awk -v g="$got" -v t="$target" 'BEGIN { d = g - t; printf "%d", d < 0 ? -d : d }')
    if [ "$best_gap" -lt 0 ] || [ "$gap" -lt "$best_gap" ]; then best=$bound best_gap=$gap; fi
    awk -v g="$got" -v t="$target" 'BEGIN { exit !(g > 0.9 * t && g < 1.1 * t) }' && break
    if [ "$got" -gt "$target" ]; then lo=$bound; else hi=$bound; fi
  done
  peer "$m" "$best" >/dev/null
  row "tetgen -pq" "$m" "$(cat "$work/tetgen-$m.s")" "$work/cylinder-$m.1"
done
