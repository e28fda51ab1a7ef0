#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it without installing it into the
# machine: its file list, its dependencies, its desktop entry, AppStream metadata and manual
# pages, and that the programs of the unpacked tree run. Run by CTest (test "package").
# Usage: check-package.sh BUILD-DIR
set -uo pipefail
BUILD_DIR="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The package, as ./package.sh makes it, into a folder of our own.
if ! (cd "$BUILD_DIR" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAILED: cpack"
  exit 1
fi
deb=$(ls "$work"/out/ravelin_*.deb 2>/dev/null | head -n1)
[[ -n $deb ]] || { echo "FAILED: no ravelin_*.deb made"; exit 1; }
echo "package: $(basename "$deb")"

# Every file the installation needs, with the right owner and mode.
dpkg-deb -c "$deb" >"$work/contents"
id=nz.ravelin.Ravelin
expected=(
  ./usr/bin/ravelin ./usr/bin/ravelin-cli
  ./usr/share/applications/$id.desktop
  ./usr/share/metainfo/$id.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/$id.svg
  ./usr/share/man/man1/ravelin.1.gz ./usr/share/man/man1/ravelin-cli.1.gz
  ./usr/share/bash-completion/completions/ravelin-cli
  ./usr/share/zsh/vendor-completions/_ravelin-cli
  ./usr/share/doc/ravelin/copyright ./usr/share/doc/ravelin/changelog.gz
  ./usr/share/ravelin/ravelin-splash.png
  ./usr/share/ravelin/guide/index.html ./usr/share/ravelin/guide/contents.txt
  ./usr/share/ravelin/guide/guide.css
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
# Every page of the guide's contents, and every picture in the source folder.
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
while read -r page _; do
  [[ -z $page || $page == \#* || $page == =* ]] && continue
  expected+=("./usr/share/ravelin/guide/$page.html")
done <"$src/doc/guide/contents.txt"
for picture in "$src"/doc/guide/images/*.png; do
  [[ -e $picture ]] && expected+=("./usr/share/ravelin/guide/images/$(basename "$picture")")
done
for file in "${expected[@]}"; do
  grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
awk '{ print $2 }' "$work/contents" | grep -v '^root/root$' >"$work/owners" &&
  fail "files not owned by root: $(head -3 "$work/owners")"
grep -E '^-' "$work/contents" | awk '$1 != "-rw-r--r--" && $1 != "-rwxr-xr-x"' >"$work/modes" &&
  [[ -s $work/modes ]] && fail "files with odd modes: $(head -3 "$work/modes")"
grep -q 'usr/lib\|\.so' "$work/contents" && fail "the package holds a library: $(grep -m1 '\.so' "$work/contents")"

# Dependencies: the libraries found by dpkg-shlibdeps, and the ones that are not linked.
depends=$(dpkg-deb -f "$deb" Depends)
for want in libqt6widgets6 libqt6printsupport6 libzip4 libxlsxwriter libc6 fonts-liberation2 \
  xdg-utils; do
  [[ $depends == *"$want"* ]] || fail "Depends lacks $want: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == *adwaita-icon-theme* ]] || fail "Recommends no icon theme"
[[ $(dpkg-deb -f "$deb" Suggests) == *printer-driver-cups-pdf* ]] ||
  fail "Suggests no printer-driver-cups-pdf"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop" ||
  fail "desktop-file-validate"
grep -q "^Icon=$id\$" "$root/usr/share/applications/$id.desktop" || fail "the entry's icon"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" \
  >"$work/appstream" 2>&1 || { cat "$work/appstream"; fail "appstreamcli validate"; }
for page in ravelin ravelin-cli; do
  # man writes the formatter's warnings to standard error.
  MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" >"$work/$page.txt" \
    2>"$work/$page.warnings" || fail "man $page"
  [[ -s $work/$page.warnings ]] && { cat "$work/$page.warnings"; fail "man warns on $page(1)"; }
  grep -q "^NAME" "$work/$page.txt" || fail "$page(1) has no NAME section"
done

# The unpacked programs run from where they were unpacked, and find their files there.
help=$("$root/usr/bin/ravelin-cli" --help) || fail "ravelin-cli --help"
[[ $help == *"report NAME --format"* ]] || fail "ravelin-cli --help lists no commands"
version=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/ravelin" --version) ||
  fail "ravelin --version"
[[ $version == "Ravelin "* ]] || fail "ravelin --version printed \"$version\""
data="$work/data"
"$root/usr/bin/ravelin-cli" --data-dir "$data" new-company "Package Check Ltd" >/dev/null ||
  fail "the unpacked ravelin-cli cannot make a company"
[[ -z $(ls -A "$root/usr/bin" | grep -v '^ravelin\(-cli\)\?$') ]] ||
  fail "something was written beside the programs: $(ls "$root/usr/bin")"

# Lintian, when it is there: no errors (its warnings are listed in the report).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian" 2>&1 ||
    { cat "$work/lintian"; fail "lintian reports errors"; }
  cat "$work/lintian"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the package passed every check"
