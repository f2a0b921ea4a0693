#!/usr/bin/env bash
# Installs the Debian packages Varnoke builds and tests with; quick when all are present.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libwxgtk3.2-dev liblapacke-dev liblapack-dev libblas-dev lsof netcdf-bin
          clang libclang-rt-14-dev
          # the compiler cache the builds go through
          ccache
          # outside readers of the page exports: PostScript, XML and SVG
          ghostscript libxml2-utils librsvg2-bin zlib1g-dev
          # outside readers of the data exports (Debian's own python3): VTK, meshio, netCDF
          python3-numpy python3-vtk9 python3-meshio python3-netcdf4
          # the desktop program's GLib log routing, and its GUI tests: a private X server,
          # a window manager, the tools that act on windows and take screenshots, GLX
          libglib2.0-dev xvfb xauth xdotool wmctrl openbox imagemagick libgl1-mesa-dri
          # the 3D view's canvas: the toolkit's OpenGL canvas and GLU
          libwxgtk-gl3.2-1 libglu1-mesa-dev
          # the display-list player's fills drawn straight on the toolkit's cairo context
          libcairo2-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
