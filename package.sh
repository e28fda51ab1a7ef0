#!/usr/bin/env bash
# Builds Ravelin and its Debian package: ravelin_<version>_<arch>.deb in this folder.
# Install it with: sudo apt-get install ./ravelin_*.deb
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
# CPack packs the build tree just built (and tested by ./test.sh), stripped, with its
# dependencies from dpkg-shlibdeps.
out="$BUILD_DIR/package"
rm -rf "$out"
(cd "$BUILD_DIR" && cpack -G DEB -B "$out")
rm -f "$ROOT"/ravelin_*.deb
cp "$out"/ravelin_*.deb "$ROOT/"
deb=$(ls "$ROOT"/ravelin_*.deb)
echo "Built $deb"
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
