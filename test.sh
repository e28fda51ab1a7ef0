#!/usr/bin/env bash
# Builds Ravelin and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# --sanitize: the whole suite built in a folder of its own with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding fails its test. The package test is left out there:
# a package is made from the normal build.
exclude=()
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  export RAVELIN_BUILD_DIR="$ROOT/build-sanitize" RAVELIN_SANITIZE=ON
  # A test that bounds a child's memory (RLIMIT_AS) gets the same bound from the allocator,
  # whose shadow memory no address-space limit leaves room for.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=1024"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  exclude=(-E '^package$')
fi
source "$ROOT/scripts/setup.sh"
cd "$BUILD_DIR"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
set +e
ctest --output-on-failure -j2 "${exclude[@]}" "$@" | tee "$log"
rc=${PIPESTATUS[0]}
set -e
# A skipped test checks nothing: say how many there were, so that none goes unnoticed.
skipped=$(grep -c '\*\*\*Skipped' "$log" || true)
echo "Skipped tests: $skipped"
exit "$rc"
