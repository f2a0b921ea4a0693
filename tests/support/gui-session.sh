#!/usr/bin/env bash
# Runs one GUI test program on a private X server: Xvfb on the first free display (it writes
# its number to fd 3), 1280x1024x24, no TCP; a fresh HOME so the program's user folder and
# preferences start empty; no accessibility bus. The server is killed by its pid when the
# test ends, whatever the way it ends. Usage: gui-session.sh <program> [arguments...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 program [arguments...]" >&2; exit 2; }
command -v Xvfb > /dev/null || { echo "Xvfb is not installed (make deps installs it)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varnoke-gui.XXXXXX")
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it took, then a newline, to the descriptor it is given.
exec 4> "$work/display"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
server=$!
exec 4>&-
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && grep -q . "$work/display" && break
  kill -0 "$server" 2> /dev/null || { cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.05
done
number=$(head -n1 "$work/display" | tr -d '[:space:]')
[ -n "$number" ] || { echo "Xvfb did not report its display" >&2; cat "$work/xvfb.log" >&2; exit 2; }

mkdir -p "$work/home"
export DISPLAY=":$number" HOME="$work/home" NO_AT_BRIDGE=1
export LIBGL_ALWAYS_SOFTWARE=1 GTK_A11Y=none
# Mesa's plain software rasteriser, not its LLVM one: llvmpipe registers the unwind frames of
# the code it compiles under the unwinder's lock, and a checked build's full-unwinding malloc
# inside that registration waits on the same lock for ever. A benchmark that wants llvmpipe
# names it (GALLIUM_DRIVER=llvmpipe).
export GALLIUM_DRIVER=${GALLIUM_DRIVER:-softpipe}
# Checked builds: the toolkit's own one-time allocations (font configuration, type system)
# are no leaks of ours; full stack unwinding lets the suppressions match their frames.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/gui-lsan.supp:fast_unwind_on_malloc=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset XAUTHORITY WAYLAND_DISPLAY
set +e
"$@"
status=$?
set -e
exit $status
