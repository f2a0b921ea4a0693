#!/usr/bin/env bash
# The sine problem beside its peer at equal L2 error, by order and size: -Laplace u =
# 2 pi^2 sin(pi x) sin(pi y) on the unit square, u = 0, elements of order 1, 2 and 3, at four
# sizes from 10,000 to 1,000,000 unknowns. The peer (Debian freefem++, poisson_sine.edp) solves
# it on n x n squares with n chosen for the size, once with its conjugate gradients and once with
# its default direct solver; the engine's whole steady run (bench program SteadyBench, as in
# steady_vs_freefem.sh) takes the NGRID whose L2 error is no larger than the peer's smaller one.
# Each round runs the peer's two solvers and then the engine, one after the other; the first
# round also finds the engine's NGRID (from the convergence rate h^(order+1), starting from the
# ratio found at the size before), and its passing run counts as the round's time.
#
# Times: the engine's is its job from the start command to the idle job (parse, mesh, initial
# values, steady driver, stage end; the bench program's L2 integration afterwards is not in it);
# the peer's is its process's wall time less its own L2 integration (CPU seconds of a serial
# loop). Each cell gives min / median over the rounds; the ratios are of the minima. The stage
# columns are the engine's "Timing:" lines of its fastest round, in seconds: rest (parse, mesh,
# analysis, stage end), initial values, assembly, residual, linear solves, the rest of the set
# solve (mapping), measure; "iters" gives each linear solve's iterations and the solver.
#
# usage: bench/peers/sine_sizes_vs_freefem.sh [options]
#   --build DIR      release build with VARNOKE_BENCH=ON (default: build)
#   --orders "1 2 3" the orders (default 1 2 3)
#   --sizes "..."    the peer's target unknowns (default 10000 46416 215443 1000000)
#   --rounds N       rounds (default 3)
#   --workers N      the engine's worker threads (default 8)
#   --limit S        seconds a single run may take (default 900); a longer one is ended, its
#                    cell reads "time", and the engine skips the larger sizes of that order
#   --skip "O:S ..." order:size pairs not run (for instance 3:1000000)
#   --select "..."   more SELECT words for the engine's script (for instance ILUPRECON)
#   --errlim E       the engine's ERRLIM (default 1e-6: linear solves to 1e-10, as the peer's CG)
#   --tol T          the peer's CG relative tolerance (default 1e-10)
#   --tries N        engine runs the NGRID search may take (default 4)
#   --quick          the sizes 10000 and 46416, one round: a check in a few minutes
#   --runs FILE      also write every run, one a line, to FILE
# Needs root for the peer's installation when freefem++ (or, for order 3, its plugins) is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=bench/peers/steady_common.sh
. "$here/steady_common.sh"

build=$root/build
orders="1 2 3"
sizes="10000 46416 215443 1000000"
rounds=3
workers=8
limit=900
skip=""
selectors=""
errlim=1e-6
tolerance=1e-10
tries=4
runs_file=""
while [ $# -gt 0 ]; do
  case $1 in
    --build | --orders | --sizes | --rounds | --workers | --limit | --skip | --select | --errlim | --tol | --tries | --runs)
      [ $# -ge 2 ] || { echo "option $1 needs a value (see --help)" >&2; exit 2; } ;;
  esac
  case $1 in
    --build) build=$2; shift ;;
    --orders) orders=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --workers) workers=$2; shift ;;
    --limit) limit=$2; shift ;;
    --skip) skip=$2; shift ;;
    --select) selectors=$2; shift ;;
    --errlim) errlim=$2; shift ;;
    --tol) tolerance=$2; shift ;;
    --tries) tries=$2; shift ;;
    --quick) sizes="10000 46416"; rounds=1 ;;
    --runs) runs_file=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
for number in "$rounds" "$workers" "$limit" "$tries"; do
  [[ $number =~ ^[0-9]+$ ]] || { echo "not a whole number: $number" >&2; exit 2; }
done
[ "$rounds" -ge 1 ] && [ "$tries" -ge 1 ] || { echo "rounds and tries must be at least 1" >&2; exit 2; }
for order in $orders; do
  case $order in 1 | 2 | 3) ;; *) echo "order $order: the orders are 1, 2 and 3" >&2; exit 2 ;; esac
done
for size in $sizes; do
  [[ $size =~ ^[0-9]+$ ]] && [ "$size" -ge 16 ] || { echo "size $size: a whole number of unknowns, at least 16" >&2; exit 2; }
done
build=$(cd "$build" && pwd)
steady=$build/bench/SteadyBench
[ -x "$steady" ] || { echo "no $steady (configure with -DVARNOKE_BENCH=ON and build)" >&2; exit 1; }

peer_install
p3_folder=""
case " $orders " in *" 3 "*) p3_folder=$(peer_p3_folder) || echo "the peer has no cubic element here: order 3 runs the engine only" ;; esac
[ -z "$p3_folder" ] || export FF_LOADPATH=$p3_folder
measure_rss=""
[ -x /usr/bin/time ] && measure_rss=1

work=$(mktemp -d /tmp/varnoke-peer-sizes-XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -n "$runs_file" ] && : > "$runs_file"
log() { echo "$*" >&2; }
record() { [ -z "$runs_file" ] || echo "$*" >> "$runs_file"; }
calc() { awk "BEGIN { $1 }"; }

# Runs a command under the time limit, its peak memory in KB written to the file named first
# (when /usr/bin/time is there); its output goes to the file named second.
measured() {
  local rss=$1 out=$2
  shift 2
  if [ -n "$measure_rss" ]; then
    /usr/bin/time -q -o "$rss" -f '%M' timeout --kill-after=10 "$limit" "$@" > "$out" 2>&1
  else
    timeout --kill-after=10 "$limit" "$@" > "$out" 2>&1
  fi
}
rss_mb() { if [ -s "$1" ]; then awk '/^[0-9]+$/ { printf "%.0f", $1 / 1024 }' "$1"; else echo "-"; fi; }

# One peer run: peer_run ORDER N SOLVER TAG; sets peer_s (or "time"/"fail"), peer_l2,
# peer_unknowns, peer_mb.
peer_run() {
  local wrapper=$work/peer_p$1.edp out=$work/$4.txt t0 t1 status=0 l2_s
  {
    [ "$1" = 3 ] && echo 'load "Element_P3"'
    echo "macro FE P$1 //"
    echo "include \"$here/poisson_sine.edp\""
  } > "$wrapper"
  t0=$(now)
  measured "$work/$4.rss" "$out" FreeFem++ -nw -ne "$wrapper" "$2" "$3" "$tolerance" || status=$?
  t1=$(now)
  peer_l2="" peer_unknowns="" peer_mb=$(rss_mb "$work/$4.rss")
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then peer_s="time" peer_mb="-"; return; fi
  local line
  line=$(grep '^PEER' "$out" || true)
  if [ "$status" != 0 ] || [ -z "$line" ]; then
    log "peer $4 failed:"; tail -5 "$out" >&2; peer_s=fail; return
  fi
  read -r _ _ peer_unknowns _ _ _ peer_l2 _ _ _ _ _ l2_s <<< "$line"
  peer_s=$(calc "printf \"%.3f\", $t1 - $t0 - $l2_s")
}

# One engine run at NGRID g: engine_job ORDER G TAG; sets eng_s (or "time"/"fail"), eng_l2,
# eng_unknowns, eng_mb, eng_stages, eng_iters; keeps the job's debug and log files as TAG_*.
engine_job() {
  local script=$work/$3.pde json=$work/$3.json status=0
  sine_script "$script" 'Sine Poisson by size' "$1" "$2" "$errlim" "$selectors"
  if [ -n "$measure_rss" ]; then
    VARNOKE_STEADY_SCRIPT=$script VARNOKE_STEADY_WORKERS=$workers /usr/bin/time -q -o "$work/$3.rss" -f '%M' \
      timeout --kill-after=10 "$limit" "$steady" --benchmark_filter=BM_ScriptRun --benchmark_format=json \
      > "$json" 2> "$work/$3.err" || status=$?
  else
    engine_run "$steady" "$script" "$workers" "$json" "$limit" || status=$?
  fi
  rm -f "$work/$3".pg8 "$work/$3"_initialmesh.xfr*
  eng_l2="" eng_unknowns="" eng_stages="" eng_iters="" eng_mb=$(rss_mb "$work/$3.rss")
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then eng_s="time" eng_mb="-"; return; fi
  local ms
  ms=$(json_value "$json" real_time)
  if [ "$status" != 0 ] || [ -z "$ms" ]; then
    log "engine $3 failed:"; tail -5 "$work/$3.err" >&2; eng_s=fail; return
  fi
  eng_s=$(calc "printf \"%.3f\", $ms / 1000")
  eng_l2=$(json_value "$json" L2)
  eng_unknowns=$(calc "printf \"%d\", $(json_value "$json" unknowns)")
  eng_stages=$(timing_sums "$work/$3_debug.txt" | awk -F'\t' -v run="$eng_s" '
    { t[$1] = $2 / 1000 }
    /^Solve Equation Set/ { set += $2 / 1000 }
    END {
      rest = run - set - t["Initial Values"] - t["Stage Measure"]
      other = set - t["Stage Assembly"] - t["Stage Residual"] - t["Stage Linear Solve"]
      printf "%.2f %.2f %.2f %.2f %.2f %.2f %.2f", rest, t["Initial Values"], t["Stage Assembly"],
        t["Stage Residual"], t["Stage Linear Solve"], other, t["Stage Measure"]
    }')
  eng_iters=$(sed -n 's/.*Linear Step [0-9]* Error= [^ ]* \([^(]*\)(\([0-9]*\)).*/\1 \2/p' "$work/$3_log.txt" |
    awk '{ n = n (n == "" ? "" : "+") $2; s = $1 } END { printf "%s %s", n, s }')
}

# min / median of the numbers among the words given (words that are not numbers, "time" or
# "fail", are left out; when every round is one, that word is the answer).
min_median() {
  printf '%s\n' "$@" | awk '
    /^[0-9.]+([eE][-+]?[0-9]+)?$/ { v[++n] = $1; next } { word = $1 }
    END {
      if (n == 0) { print (word == "" ? "-" : word); exit }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%.2f/%.2f", v[1], m
    }'
}
smallest() { printf '%s\n' "$@" | awk '/^[0-9.]+([eE][-+]?[0-9]+)?$/ && (m == "" || $1 < m) { m = $1 } END { print m }'; }
sci() { if [ -n "$1" ]; then calc "printf \"%.2e\", $1"; else echo "-"; fi; }
ratio() { if [ -n "$1" ] && [ -n "$2" ]; then calc "printf \"%.2f\", $1 / $2"; else echo "-"; fi; }

rows=()
header=$(printf '%-3s %9s %9s %9s %9s %13s %13s %13s %6s %6s | %s' order "unk eng" "unk peer" "L2 eng" "L2 peer" \
  "eng s" "peer CG s" "peer dir s" "e/CG" "e/dir" "engine stages s: rest init asm res lin other meas | iters solver | MB eng CG dir")
log "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); engine $workers workers; limit $limit s a run"
started=$(now)

for order in $orders; do
  prev_n="" prev_g="" order_stopped=""
  cells=$(case $order in 1) echo 1.17 ;; 2) echo 4.6 ;; 3) echo 10.3 ;; esac)  # engine unknowns per NGRID^2
  for size in $sizes; do
    case " $skip " in *" $order:$size "*) log "order $order size $size: skipped (--skip)"; continue ;; esac
    if [ -n "$order_stopped" ]; then log "order $order size $size: skipped (a smaller size passed the limit)"; continue; fi
    n=$(calc "n = int((sqrt($size) - 1) / $order + 0.5); print (n < 2 ? 2 : n)")
    cg=() direct=() engine=() l2_peer="" unknowns_peer="" mb_cg="-" mb_dir="-"
    g="" l2_eng="" unknowns_eng="" best_s="" stages="" iters="" mb_eng="-" reached=""
    for round in $(seq 1 "$rounds"); do
      if [ "$order" != 3 ] || [ -n "$p3_folder" ]; then
        for solver in cg direct; do
          peer_run "$order" "$n" "$solver" "peer_p${order}_${size}_${solver}_r$round"
          record "peer order $order size $size round $round solver $solver n $n unknowns $peer_unknowns L2 $peer_l2 s $peer_s MB $peer_mb"
          log "  order $order size $size round $round: peer $solver n $n unknowns ${peer_unknowns:--} L2 ${peer_l2:--} $peer_s s"
          if [ "$solver" = cg ]; then cg+=("$peer_s"); mb_cg=$peer_mb; else direct+=("$peer_s"); mb_dir=$peer_mb; fi
          if [ -n "$peer_l2" ]; then
            unknowns_peer=$peer_unknowns
            l2_peer=$(smallest "$l2_peer" "$(calc "printf \"%.12g\", $peer_l2")")
          fi
        done
      fi
      if [ "$round" = 1 ]; then
        # The engine's NGRID: the first guess keeps the ratio of the size before (or matches the
        # peer's unknowns), then steps by the convergence rate until the L2 error is no larger
        # than the peer's, and once down when it is well below.
        if [ -n "$prev_g" ]; then
          g=$(calc "printf \"%d\", $prev_g * $n / $prev_n + 0.999")
        else
          g=$(calc "printf \"%d\", sqrt(0.9 * ($order * $n + 1)^2 / $cells) + 0.5")
        fi
        passed_g="" went_down="" last_g=""
        declare -A at_g=()
        for try in $(seq 1 "$tries"); do
          engine_job "$order" "$g" "eng_p${order}_${size}_g$g"
          record "engine order $order size $size search $try ngrid $g unknowns $eng_unknowns L2 $eng_l2 s $eng_s MB $eng_mb stages $eng_stages iters $eng_iters"
          log "  order $order size $size: engine NGRID $g unknowns ${eng_unknowns:--} L2 ${eng_l2:--} $eng_s s (target ${l2_peer:-none})"
          [ -n "$eng_l2" ] || break
          at_g[$g]="$eng_s|$eng_l2|$eng_unknowns|$eng_stages|$eng_iters|$eng_mb" last_g=$g
          [ -n "$l2_peer" ] || { passed_g=$g; break; }  # no peer figure: the first guess stands
          if calc "exit !($eng_l2 <= $l2_peer)"; then
            passed_g=$g
            [ -z "$went_down" ] && calc "exit !($eng_l2 < 0.8 * $l2_peer)" || break
            next=$(calc "printf \"%d\", $g * ($eng_l2 / $l2_peer)^(1 / ($order + 1)) * 1.01 + 0.999")
            calc "exit !($next <= 0.97 * $g)" || break
            went_down=1 g=$next
          else
            [ -z "$passed_g" ] || break
            next=$(calc "printf \"%d\", $g * ($eng_l2 / $l2_peer)^(1 / ($order + 1)) * 1.02 + 0.999")
            [ "$next" -gt "$g" ] || next=$((g + 1))
            g=$next
          fi
        done
        if [ "$eng_s" = time ]; then order_stopped=1; fi
        if [ -n "$passed_g" ]; then
          g=$passed_g reached=1
        elif [ -n "$last_g" ]; then
          g=$last_g  # the search ended above the peer's error: its last run stands, marked
        else
          engine+=("$eng_s"); g=""; break
        fi
        IFS='|' read -r eng_s eng_l2 eng_unknowns eng_stages eng_iters eng_mb <<< "${at_g[$g]}"
        unset at_g
        prev_g=$g prev_n=$n
      else
        engine_job "$order" "$g" "eng_p${order}_${size}_r$round"
        record "engine order $order size $size round $round ngrid $g unknowns $eng_unknowns L2 $eng_l2 s $eng_s MB $eng_mb stages $eng_stages iters $eng_iters"
        log "  order $order size $size round $round: engine NGRID $g L2 ${eng_l2:--} $eng_s s"
        if [ "$eng_s" = time ]; then order_stopped=1; fi
      fi
      engine+=("$eng_s")
      if [[ $eng_s =~ ^[0-9.]+$ ]]; then
        l2_eng=$eng_l2 unknowns_eng=$eng_unknowns mb_eng=$eng_mb
        if [ -z "$best_s" ] || calc "exit !($eng_s < $best_s)"; then best_s=$eng_s stages=$eng_stages iters=$eng_iters; fi
      fi
    done
    e_min=$(smallest "${engine[@]}") cg_min=$(smallest "${cg[@]}") dir_min=$(smallest "${direct[@]}")
    mark=""
    [ -n "$l2_eng" ] && [ -n "$l2_peer" ] && [ -z "$reached" ] && mark="!"
    row=$(printf 'P%-2s %9s %9s %9s %9s %13s %13s %13s %6s %6s | %s | %s | %s %s %s' "$order" "${unknowns_eng:--}" \
      "${unknowns_peer:--}" "$(sci "$l2_eng")$mark" "$(sci "$l2_peer")" \
      "$(min_median "${engine[@]}")" "$(min_median "${cg[@]}")" "$(min_median "${direct[@]}")" \
      "$(ratio "$e_min" "$cg_min")" "$(ratio "$e_min" "$dir_min")" "${stages:--}" "${iters:--}" "$mb_eng" "$mb_cg" "$mb_dir")
    rows+=("$row")
    log "$row"
  done
done

finished=$(now)
echo "sine problem at equal L2 error: engine (NGRID chosen, $workers workers, ERRLIM $errlim $selectors) beside"
echo "freefem++ (n x n squares; CG eps $tolerance, and its default direct solver); $rounds round(s), min/median"
echo "seconds; ratios of minima; stages from the engine's fastest round; \"!\" marks an engine error above"
echo "the peer's (the search ran out of tries); \"time\" a run past $limit s. Machine: $(nproc) cores, load"
echo "$(cut -d' ' -f1-3 /proc/loadavg) at the end (shared: other builds may run). Whole run $(seconds "$started" "$finished") s."
echo "$header"
printf '%s\n' "${rows[@]}"
