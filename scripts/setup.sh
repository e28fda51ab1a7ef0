#!/usr/bin/env bash
# Installs what the build needs (Debian packages), configures and builds in build/.
# Sourced by run.sh and test.sh; quick when nothing changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${RAVELIN_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libzip-dev libxlsxwriter-dev
  qt6-base-dev fonts-liberation2 fonts-dejavu-core
  poppler-utils zip unzip
  adwaita-icon-theme  # icons where the desktop names no theme, or its theme lacks one
  # The desktop program: the guide made from Markdown, the icon sizes from the SVG
  cmark-gfm librsvg2-bin
  # The Debian package and its checks (./package.sh, the "package" test)
  dpkg-dev file desktop-file-utils appstream man-db lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRAVELIN_SANITIZE="${RAVELIN_SANITIZE:-OFF}"
fi
cmake --build "$BUILD_DIR" -j2
