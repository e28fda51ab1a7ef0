#!/usr/bin/env bash
# Makes the user guide's screenshots, doc/guide/images/*.png, from the real program's windows on
# a sample company, under a virtual X display, so that they show the program as it is. Run it
# after a change that shows in a screen, and commit the pictures with the change.
# Needs a virtual display: apt-get install xvfb (only here; the build does not need it).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${RAVELIN_BUILD_DIR:-$ROOT/build}"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb" >&2; exit 1; }
[[ -f "$BUILD_DIR/build.ninja" ]] ||
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j2 --target ravelin-cli ravelin-guide-shots

# A fixed folder, since the backup and restore pictures show where the backups are.
work="${TMPDIR:-/tmp}/ravelin-guide"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
backups="$work/USB stick/Ravelin backups"
# The same pictures on every machine: one date, one locale, one sample company.
export RAVELIN_DATAPATH="$work/data" RAVELIN_SESSION_DATE=2026-03-31 LANG=C.UTF-8 LC_ALL=C.UTF-8
cli="$BUILD_DIR/bin/ravelin-cli"
"$cli" demo --suppliers 14 --invoices 120 --seed 7 --name "Harbour Joinery Ltd" >/dev/null
"$cli" backup --all --to "$backups" >/dev/null
cat >"$work/suppliers.csv" <<'CSV'
Name,Code,Address line 1,Address line 2,Address line 3,Address line 4,Contact,Phone,Fax,Email,Website
Harbour Plumbing Ltd,HARB01,1 Quay Street,Auckland 1010,,,Mere Walker,09 555 0101,,accounts@harbourplumbing.example,harbourplumbing.example
"Smith, Jones & Co",SMITHJONES,22 High Street,Hamilton,,,Ann Smith,07 555 0199,,ann@smithjones,
Kauri Timber Supplies,KAURITIMBER01,8 Mill Road,Whangarei,,,,09 555 0123,,,
Office Direct,OFFICE,PO Box 41,Wellington,,,,04 555 0166,,orders@officedirect.example,https://officedirect.example
CSV
mkdir -p "$ROOT/doc/guide/images"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD_DIR/tools/ravelin-guide-shots" "$ROOT/doc/guide/images" "$work/suppliers.csv" \
  "$backups"
