#!/usr/bin/env bash
# Builds Ravelin and starts it. Arguments are passed to the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
exec "$BUILD_DIR/bin/ravelin" "$@"
