# shellcheck shell=bash
# Shared by the benchmarks beside freefem++ (sourced by them, never run on its own): the
# peer's installation, a clock, the engine's sine script and one engine run through the bench
# program SteadyBench with the figures it reports.

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Installs Debian's freefem++ when it is missing (needs root); fails when it cannot be had.
peer_install() {
  if ! command -v FreeFem++ > /dev/null 2>&1; then
    echo "installing the peer (Debian freefem++)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends freefem++ > /dev/null
  fi
  command -v FreeFem++ > /dev/null 2>&1 || { echo "the peer freefem++ is not installed" >&2; return 1; }
}

# The folder of one of the peer's plugins (peer_plugin_folder NAME, for instance Element_P3
# or msh3; Debian's libfreefem++, installed when missing); the peer's own load path does not
# hold them, so callers put the folder in FF_LOADPATH. Prints nothing and fails when the
# plugin cannot be had.
peer_plugin_folder() {
  local plugin
  plugin=$(dpkg -L libfreefem++ 2> /dev/null | grep "/$1\\.so\$" | grep -v /mpi/ | head -1 || true)
  if [ -z "$plugin" ]; then
    echo "installing the peer's plugins (Debian libfreefem++)" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libfreefem++ > /dev/null 2>&1 || true
    plugin=$(dpkg -L libfreefem++ 2> /dev/null | grep "/$1\\.so\$" | grep -v /mpi/ | head -1 || true)
  fi
  [ -n "$plugin" ] && [ -f "$plugin" ] || return 1
  dirname "$plugin"
}

# The folder of the peer's cubic element plugin.
peer_p3_folder() { peer_plugin_folder Element_P3; }

# Writes the engine's sine problem: sine_script FILE TITLE ORDER NGRID ERRLIM [SELECTORS].
sine_script() {
  cat > "$1" << PDE
TITLE '$2'
VARIABLES u
SELECT REGRID = OFF ORDER = $3 NGRID = $4 ERRLIM = $5 ${6:-}
EQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)
BOUNDARIES
REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE
END
PDE
}

# One whole steady run of a script file by the bench program:
# engine_run STEADY SCRIPT WORKERS JSON [LIMIT_SECONDS]. The job's log and debug files stay
# beside the script, the program's errors go to JSON with .err for .json. A run past the limit
# (0: none) is ended; the status is then 124.
engine_run() {
  VARNOKE_STEADY_SCRIPT=$2 VARNOKE_STEADY_WORKERS=$3 timeout --kill-after=10 "${5:-0}" \
    "$1" --benchmark_filter=BM_ScriptRun --benchmark_format=json > "$4" 2> "${4%.json}.err"
}

# A field of the bench program's JSON output: json_value FILE KEY.
json_value() { sed -n "s/.*\"$2\": \"*\([^\",]*\)\"*,*\$/\1/p" "$1" | head -1; }

# The job's "Timing:" lines summed by label: label, tab, milliseconds, then the count of lines.
timing_sums() {
  sed -n 's/^Timing: \(.*\) ms=\([0-9.]*\)$/\1\t\2/p' "$1" |
    awk -F'\t' '{ sum[$1] += $2; n[$1]++ } END { for (k in sum) printf "%s\t%.1f\t%d\n", k, sum[k], n[k] }'
}
