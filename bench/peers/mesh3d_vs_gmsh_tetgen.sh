#!/usr/bin/env bash
# The 3D meshing benchmark beside its peers: the unit cube's shell (triangles of side 1/n)
# filled by the engine's 3D front mesher (bench program MeshGenBench, one thread: CubeShell/n,
# the growth alone, row "varnoke"; CubeShellRepaired/n, growth and repairs, row "varnoke+r"),
# and the same boundary triangles (taken from the engine's mesh by tet_surface.py)
# filled by Debian's tetgen (`-pq1.414a<vol>`, from a .poly file) and gmsh (`-3 -nt 1`, from
# an STL file, at a constant size h). Each peer's bound (the volume, the size) is adjusted
# until its count is within 10 % of the engine's (the closest met is kept otherwise). One
# reader (tet_quality.py, meshio) measures every mesh: tetrahedra, smallest dihedral angle,
# share of slivers (a dihedral below 10 degrees), volume. Times are each mesher's own: the
# engine's benchmark time (activation, growth, repairs), tetgen's running time less its output,
# gmsh's CPU time of its 3D meshing and optimisation.
#
# usage: bench/peers/mesh3d_vs_gmsh_tetgen.sh [BUILD_DIR] [N...]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   N          shell divisions among 26 58 (about 10^5 and 10^6 tetrahedra; default: 26)
# Needs root for the peers' installation when tetgen, gmsh or meshio is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/tet_common.sh
source "$here/tet_common.sh"
tet_start MeshGenBench "26" "$@"
tet_install "meshio" "python3-meshio" tetgen gmsh

work=$(mktemp -d /tmp/varnoke-peer-mesh3-XXXXXX)
[ -n "${VARNOKE_PEER_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# One peer mesh at bound B: each prints "seconds mesh".
tetgen_mesh() {  # n B
  rm -f "$work/shell-$1.1."*
  (cd "$work" && tetgen "-pq1.414a$2" "shell-$1.poly") > "$work/tetgen-$1.txt" 2>&1 ||
    { tail -5 "$work/tetgen-$1.txt" >&2; return 1; }
  awk '/^Output seconds:/ { o = $3 } /^Total running seconds:/ { t = $4 } END { printf "%.6g ", t - o }' \
    "$work/tetgen-$1.txt"
  echo "$work/shell-$1.1"
}
gmsh_mesh() {  # n B
  mkdir -p "$work/gmsh-$1"
  cp "$here/shell_volume.geo" "$work/gmsh-$1/"
  cp "$work/shell-$1.stl" "$work/gmsh-$1/shell.stl"
  gmsh -3 -nt 1 -setnumber h "$2" -format msh2 -o "$work/gmsh-$1.msh" "$work/gmsh-$1/shell_volume.geo" \
    > "$work/gmsh-$1.txt" 2>&1 || { tail -5 "$work/gmsh-$1.txt" >&2; return 1; }
  if grep -q '^Error' "$work/gmsh-$1.txt"; then grep '^Error' "$work/gmsh-$1.txt" | head -5 >&2; return 1; fi
  sed -n 's/.*Done \(meshing 3D\|optimizing mesh\) (Wall [0-9.e+-]*s, CPU \([0-9.e+-]*\)s).*/\2/p' \
    "$work/gmsh-$1.txt" | awk '{ s += $1 } END { printf "%.6g ", s }'
  echo "$work/gmsh-$1.msh"
}

row() {  # mesher n seconds mesh
  read -r count least share volume < <(measure "$4")
  awk -v m="$1" -v n="$2" -v t="$3" -v c="$count" -v l="$least" -v s="$share" -v v="$volume" \
    'BEGIN { printf "%-10s %4s %10d %9.3f %12.0f %14s %12s %14s\n", m, n, c, t, c / t, l, s, v }'
}

printf '%-10s %4s %10s %9s %12s %14s %12s %14s\n' mesher n tetrahedra seconds tets_per_s min_dihedral sliver_share volume
for n in $sizes; do
  VARNOKE_MESH3_OUT=$work/ours "$engine" --benchmark_filter="CubeShell(Repaired)?/$n/" --benchmark_format=json \
    > "$work/bench-$n.json" 2> "$work/bench-$n.txt" || { tail -5 "$work/bench-$n.txt" >&2; exit 1; }
  for case in CubeShell CubeShellRepaired; do
    seconds=$("$python" -c 'import json, sys
b = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b["name"].startswith(sys.argv[2] + "/")][0]
print(b["tetrahedra"] / b["tetrahedra_per_s"])' "$work/bench-$n.json" "$case")
    if [ "$case" = CubeShell ]; then row varnoke "$n" "$seconds" "$work/ours-$n"
    else row varnoke+r "$n" "$seconds" "$work/ours-repaired-$n"; fi
  done
  target=$(measure "$work/ours-$n" | cut -d' ' -f1)
  "$python" "$here/tet_surface.py" "$work/ours-$n" "$work/shell-$n" >/dev/null
  # count ~ c / B^p: tetgen's volume bound (p = 1), gmsh's size (p = 3); the first guesses
  # come from runs on this shell.
  for peer in ${VARNOKE_PEERS:-tetgen gmsh}; do
    if [ "$peer" = tetgen ]; then p=1 c=1.96; else p=3 c=4.48; fi
    bound=$(awk -v c="$c" -v t="$target" -v p="$p" 'BEGIN { printf "%.8g", (c / t)^(1 / p) }')
    best="" best_gap=-1
    for _ in 1 2 3 4 5 6 7 8; do
      read -r secs mesh < <("${peer}_mesh" "$n" "$bound")
      got=$(measure "$mesh" | cut -d' ' -f1)
      gap=$(awk -v g="$got" -v t="$target" 'BEGIN { d = g - t; printf "%d", d < 0 ? -d : d }')
      if [ "$best_gap" -lt 0 ] || [ "$gap" -lt "$best_gap" ]; then best=$bound best_gap=$gap; fi
      awk -v g="$got" -v t="$target" 'BEGIN { exit !(g > 0.95 * t && g < 1.05 * t) }' && break
      bound=$(awk -v b="$bound" -v g="$got" -v t="$target" -v p="$p" 'BEGIN { printf "%.8g", b * (g / t)^(1 / p) }')
    done
    read -r secs mesh < <("${peer}_mesh" "$n" "$best")
    row "$peer" "$n" "$secs" "$mesh"
  done
done
