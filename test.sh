#!/usr/bin/env bash
# Builds Ravelin and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
cd "$BUILD_DIR"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
set +e
ctest --output-on-failure -j2 "$@" | tee "$log"
rc=${PIPESTATUS[0]}
set -e
# A skipped test checks nothing: say how many there were, so that none goes unnoticed.
skipped=$(grep -c '\*\*\*Skipped' "$log" || true)
echo "Skipped tests: $skipped"
exit "$rc"
