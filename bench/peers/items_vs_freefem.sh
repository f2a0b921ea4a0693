#!/usr/bin/env bash
# The item benchmark beside its peer, in one run: validating INTEGRAL(u^2) and BINTEGRAL(u^2)
# of u = sin(x) cosh(y) on the quadratic unit square of 2 n^2 cells (n = 224, about 10^5
# cells, and n = 707, about 10^6; bench program ItemBench, on the job thread alone and with 8
# workers sharing the cells) and one residual assembly of the same problem at 8 workers, then
# Debian's freefem++ int2d and int1d of the same P2 field on the same n x n squares (equal
# unknowns, (2n + 1)^2). Prints the figures of both and the ratios the targets read: item over
# peer, item over assembly, and the growth from 10^5 to 10^6 cells.
#
# usage: bench/peers/items_vs_freefem.sh [BUILD_DIR] [ROUNDS]
#   BUILD_DIR  release build with VARNOKE_BENCH=ON (default: build)
#   ROUNDS     repetitions of each peer integral (default 5)
# Needs root for the peer's installation when freefem++ is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
items=$build/bench/ItemBench
[ -x "$items" ] || { echo "no $items (configure with -DVARNOKE_BENCH=ON and build)" >&2; exit 1; }

# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"
peer_install

work=$(mktemp -d /tmp/varnoke-peer-items-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== engine (ItemBench; milliseconds of real time per validation or assembly)"
"$items" --benchmark_min_time=0.5 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | grep '_min\|_mean' | grep '_mean' > "$work/engine.csv" || true
if [ ! -s "$work/engine.csv" ]; then
  "$items" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null | grep '^"BM_' > "$work/engine.csv"
fi
awk -F, '{ gsub(/"/, "", $1); printf "  %-36s %10.2f ms\n", $1, $3 }' "$work/engine.csv"

echo "== peer (freefem++ int2d / int1d, seconds per integral)"
: > "$work/peer.txt"
for n in 224 707; do
  FreeFem++ -nw -v 0 "$here/items_p2.edp" "$n" "$rounds" 2>/dev/null | grep '^PEER' | sed "s/^/n=$n /" | tee -a "$work/peer.txt"
done

ms() { awk -F, -v name="$1" '{ gsub(/"/, "", $1); if (index($1, name) == 1) { print $3; exit } }' "$work/engine.csv"; }
peer() { awk -v n="n=$1" -v key="$2" '$1 == n { for (i = 2; i < NF; i++) if ($i == key) print $(i + 1) * 1000 }' "$work/peer.txt"; }
echo "== ratios"
for n in 224 707; do
  for kind in Integral:int2d_s Bintegral:int1d_s; do
    name=${kind%%:*}; key=${kind##*:}
    one=$(ms "BM_$name/$n/1/"); eight=$(ms "BM_$name/$n/8/"); assembly=$(ms "BM_Residual8/$n/")
    other=$(peer "$n" "$key")
    awk -v n="$n" -v name="$name" -v one="$one" -v eight="$eight" -v a="$assembly" -v p="$other" 'BEGIN {
      printf "  n=%d %-9s job thread %.2f ms, 8 workers %.2f ms, peer %.2f ms: over peer %.2f, over assembly %.2f\n",
             n, name, one, eight, p, (eight < one ? eight : one) / p, (eight < one ? eight : one) / a }'
  done
done
for name in Integral Bintegral; do
  small=$(ms "BM_$name/224/8/"); large=$(ms "BM_$name/707/8/")
  awk -v name="$name" -v s="$small" -v l="$large" 'BEGIN { printf "  %s growth from 10^5 to 10^6 cells: %.1fx\n", name, l / s }'
done
