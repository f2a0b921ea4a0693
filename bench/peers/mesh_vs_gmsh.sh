#!/usr/bin/env bash
# The 2D meshing benchmark beside its peers: the unit square and the disc of radius 1 with a
# hole of radius 0.3, at about 10^4, 10^5 and 10^6 triangles, meshed by the engine's 2D mesh
# driver (bench program MeshGenBench: front, smoothing, subdivision and swaps, one thread), by
# the engine's whole grid stage (`grid2d` in a console run of a script with no equations, ORDER 1:
# domain, driver, numbering; the CPU time between its "PDEParsed" and "Mesh Generation Complete"
# log lines; row "grid2d", no mesh file to measure), by
# Debian's gmsh (2D Delaunay, one thread, its own reported CPU time) and by Debian's freefem++
# (its buildmesh, timed inside its script). The peers' spacing is calibrated once at 10^4 so
# that their counts match the engine's. One reader (mesh_quality.py) measures all three
# meshes: triangles, smallest angle, size ratio sqrt(largest / smallest area).
#
# usage: bench/peers/mesh_vs_gmsh.sh [BUILD_DIR] [SIZES...]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   SIZES      target triangle counts among 10000 100000 1000000 (default: all three)
# Needs root for the peers' installation when gmsh or freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
sizes=${*:-10000 100000 1000000}
engine=$build/bench/MeshGenBench
console=$build/src/console/Varnoke8n
for program in "$engine" "$console"; do
  [ -x "$program" ] || { echo "no $program (configure with -DVARNOKE_BENCH=ON and build)" >&2; exit 1; }
done

missing=""
command -v gmsh >/dev/null 2>&1 || missing="$missing gmsh"
command -v FreeFem++ >/dev/null 2>&1 || missing="$missing freefem++"
if [ -n "$missing" ]; then
  echo "installing the peers:$missing (Debian)"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null
fi
for tool in gmsh FreeFem++; do
  command -v "$tool" >/dev/null 2>&1 || { echo "the peer $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/varnoke-peer-mesh-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The engine's spacing for a target count (an equilateral triangle of side h covers 0.433 h^2).
spacing() { awk -v a="$1" -v n="$2" -v c="${3:-1}" 'BEGIN { printf "%.8g", c * sqrt(a / (0.433 * n)) }'; }
area_of() { if [ "$1" = square ]; then echo 1; else awk 'BEGIN { printf "%.10g", 3.14159265358979 * 0.91 }'; fi; }

# One peer mesh: prints "seconds file".
gmsh_mesh() {  # domain h out
  local geo=$here/square.geo
  [ "$1" = disc ] && geo=$here/disc_hole.geo
  gmsh -2 -nt 1 -algo del2d -setnumber h "$2" -format msh2 -o "$3" "$geo" > "$3.txt" 2>&1 ||
    { tail -5 "$3.txt" >&2; return 1; }
  sed -n 's/.*Done meshing 2D (Wall [0-9.e+-]*s, CPU \([0-9.e+-]*\)s).*/\1/p' "$3.txt" | tail -1
}
freefem_mesh() {  # domain h out
  FreeFem++ -nw -ne "$here/buildmesh.edp" "$1" "$2" "$3" > "$3.txt" 2>&1 || { tail -5 "$3.txt" >&2; return 1; }
  sed -n 's/^PEERMESH triangles [0-9]* seconds \([0-9.e+-]*\).*/\1/p' "$3.txt"
}
count_of() { python3 "$here/mesh_quality.py" "$1" | cut -d' ' -f1; }
# The console's grid stage: prints "cells cpu_seconds" (the log's CPU column is in ms with -TM).
grid2d_mesh() {  # domain ngrid
  local dir=$work/grid2d
  rm -rf "$dir" && mkdir -p "$dir"
  {
    echo "SELECT NGRID = $2 ORDER = 1"
    echo "BOUNDARIES"
    if [ "$1" = square ]; then
      echo "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE"
    else
      echo "REGION 1 START(1,0) ARC(CENTER=0,0) ANGLE=360"
      echo "EXCLUDE START(0.3,0) ARC(CENTER=0,0) ANGLE=360"
    fi
    echo "END"
  } > "$dir/grid.pde"
  (cd "$dir" && "$console" -S -TM grid.pde > console.txt 2>&1) || { tail -5 "$dir/console.txt" >&2; return 1; }
  awk -F'|' '
    function seconds(t,   f) { n = split(t, f, ":"); return f[n] + (n > 1 ? 60 * f[n - 1] : 0) }
    /PDEParsed/ { a = seconds($2) }
    /Mesh Generation Complete/ { b = seconds($2) }
    /GRID 1 / { match($0, /Cells=[0-9]+/); cells = substr($0, RSTART + 6, RLENGTH - 6) }
    END { printf "%d %.3f\n", cells, b - a }' "$dir"/grid_output/grid_log.txt
}

printf "%-7s %-9s %-9s %10s %10s %9s %8s\n" domain size mesher triangles us/tri min_angle ratio
for domain in square disc; do
  area=$(area_of "$domain")
  # Calibration at 10^4: the peers' spacing scaled so that their counts meet the engine's rule.
  declare -A factor=()
  for peer in gmsh freefem; do
    h=$(spacing "$area" 10000)
    "${peer}_mesh" "$domain" "$h" "$work/cal.msh" > /dev/null
    made=$(count_of "$work/cal.msh")
    factor[$peer]=$(awk -v m="$made" 'BEGIN { printf "%.6g", sqrt(m / 10000) }')
  done
  read -r cal_cells _ < <(grid2d_mesh "$domain" 67)
  bench=SquareDriver
  [ "$domain" = disc ] && bench=DiscWithHoleDriver
  for n in $sizes; do
    out=$work/engine.msh
    VARNOKE_MESH_OUT=$out "$engine" --benchmark_filter="^$bench/$n/" --benchmark_format=json > "$work/engine.json" 2> /dev/null
    ms=$(sed -n 's/.*"cpu_time": \([0-9.e+-]*\),*$/\1/p' "$work/engine.json" | head -1)
    read -r tri angle ratio < <(python3 "$here/mesh_quality.py" "$out")
    printf "%-7s %-9s %-9s %10d %10.2f %9s %8s\n" "$domain" "$n" engine "$tri" \
      "$(awk -v ms="$ms" -v t="$tri" 'BEGIN { print 1000 * ms / t }')" "$angle" "$ratio"
    ngrid=$(awk -v c="$cal_cells" -v n="$n" 'BEGIN { printf "%d", 67 * sqrt(n / c) + 0.5 }')
    read -r tri s < <(grid2d_mesh "$domain" "$ngrid")
    printf "%-7s %-9s %-9s %10d %10.2f %9s %8s\n" "$domain" "$n" grid2d "$tri" \
      "$(awk -v s="$s" -v t="$tri" 'BEGIN { print 1e6 * s / t }')" - -
    for peer in gmsh freefem; do
      h=$(spacing "$area" "$n" "${factor[$peer]}")
      out=$work/$peer.msh
      s=$("${peer}_mesh" "$domain" "$h" "$out")
      read -r tri angle ratio < <(python3 "$here/mesh_quality.py" "$out")
      printf "%-7s %-9s %-9s %10d %10.2f %9s %8s\n" "$domain" "$n" "$peer" "$tri" \
        "$(awk -v s="$s" -v t="$tri" 'BEGIN { print 1e6 * s / t }')" "$angle" "$ratio"
    done
  done
  unset factor
done
