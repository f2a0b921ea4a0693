#!/usr/bin/env bash
# The 3D reconnection benchmark beside its peer: the jittered Kuhn cube of the bench program
# Reconnect3Bench (BM_Reconnect3Jittered, 6 n^3 cells, all five operations, one call of three
# passes) improved by the engine's reconnection, and the same starting mesh improved by
# Debian's tetgen reading it back (`-r`) with its mesh optimisation (`-O`, level 9, all of its
# local operations). One reader (tet_quality.py, meshio) measures every mesh: cells, smallest
# dihedral angle, share of slivers (a dihedral below 10 degrees), volume.
#
# usage: bench/peers/reconnect3d_vs_tetgen.sh [BUILD_DIR] [N...]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   N          cube divisions among 26 55 (about 10^5, 10^6 cells; default: 26)
# Needs root for the peer's installation when tetgen or numpy is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers/tet_common.sh
source "$here/tet_common.sh"
tet_start Reconnect3Bench "26" "$@"
tet_install "numpy, meshio" "python3-numpy python3-meshio" tetgen

work=$(mktemp -d /tmp/varnoke-peer-reconnect3-XXXXXX)
trap 'rm -rf "$work"' EXIT

printf '%-12s %6s %10s %14s %14s %14s\n' mesh n cells min_dihedral sliver_share volume
for n in $sizes; do
  VARNOKE_RECONNECT3_DUMP=$work "$engine" --benchmark_filter="BM_Reconnect3Jittered/$n/0/" \
    >"$work/bench-$n.txt" 2>&1 || { tail -5 "$work/bench-$n.txt" >&2; exit 1; }
  read -r cells least share volume < <(measure "$work/start-$n")
  printf '%-12s %6s %10s %14s %14s %14s\n' start "$n" "$cells" "$least" "$share" "$volume"
  read -r cells least share volume < <(measure "$work/reconnected-$n")
  printf '%-12s %6s %10s %14s %14s %14s\n' varnoke "$n" "$cells" "$least" "$share" "$volume"
  (cd "$work" && tetgen -rO9/7Q "start-$n" >/dev/null)
  read -r cells least share volume < <(measure "$work/start-$n.1")
  printf '%-12s %6s %10s %14s %14s %14s\n' "tetgen -rO" "$n" "$cells" "$least" "$share" "$volume"
done
