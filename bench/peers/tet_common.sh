# shellcheck shell=bash
# Shared by the 3D benchmarks beside tetgen and gmsh (sourced by them, never run on its own):
# their arguments, the engine's bench program, the peers' installation and the mesh reader.

# Reads the arguments [BUILD_DIR] [N...] with DEFAULT as the sizes and PROGRAM as the bench
# program, beside the caller's folder "here"; sets root, build, sizes, engine and python.
# Fails when the program is absent.
tet_start() {  # PROGRAM DEFAULT [BUILD_DIR] [N...]
  local program=$1 default=$2
  shift 2
  # shellcheck disable=SC2154  # the caller's folder
  root=$(cd "$here/../.." && pwd)
  build=$(cd "${1:-$root/build}" && pwd)
  shift || true
  # shellcheck disable=SC2034  # read by the caller
  sizes=${*:-$default}
  engine=$build/bench/$program
  [ -x "$engine" ] || { echo "no $engine (configure with -DVARNOKE_BENCH=ON and build)" >&2; return 1; }
  python=/usr/bin/python3
}

# Installs from Debian the peer programs TOOLS and the Python modules MODULES (a comma list
# for an import, with their packages PACKAGES) when missing (needs root); fails when a peer
# program cannot be had.
tet_install() {  # MODULES PACKAGES TOOLS...
  local modules=$1 packages=$2 missing="" tool plural=""
  shift 2
  if [ $# -gt 1 ]; then plural=s; fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
  done
  "$python" -c "import $modules" >/dev/null 2>&1 || missing="$missing $packages"
  if [ -n "$missing" ]; then
    echo "installing the peer$plural:$missing (Debian)"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing >/dev/null
  fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "the peer $tool is not installed" >&2; return 1; }
  done
}

# Cells, smallest dihedral angle, sliver share and volume of one mesh file.
measure() { "$python" "$here/tet_quality.py" "$@"; }
