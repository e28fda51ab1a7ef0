#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UBSan into fuzz/out/.
# Not part of the CMake build. Usage: fuzz/build.sh [target ...]   (default: all targets)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/fuzz/out"
CXX="${CXX:-clang++}"
JOBS="${JOBS:-2}"
SAN=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
CXXFLAGS=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$ROOT/src" -I"$OUT/generated")

# Small targets list their sources; a target that needs the whole core links core_library.
STREAM_SOURCES=(src/common/database/IOStream.cpp)
CODEC_SOURCES=(src/codecs/CRcoIO.cpp src/codecs/CRsuIO.cpp src/codecs/CRinIO.cpp
               src/codecs/CRilIO.cpp src/codecs/CRpyIO.cpp src/codecs/CRpmIO.cpp
               src/codecs/CRipIO.cpp src/codecs/CRacIO.cpp src/codecs/CRbaIO.cpp)

build_target() { # name sources-or-archives...
    local name="$1"
    shift
    echo "building $OUT/$name"
    (cd "$ROOT" && "$CXX" "${CXXFLAGS[@]}" -fsanitize=fuzzer "${SAN[@]}" "$@" -o "$OUT/$name")
}

# The headers CMake fills in (src/common/lib/<name>.in), with fixed values; rewritten only when
# they change, so that the objects are not all rebuilt. Usage: configure_header name sed-args...
configure_header() {
    local name="$1"
    shift
    sed "$@" "$ROOT/src/common/lib/$name.in" > "$OUT/generated/common/lib/$name.new"
    cmp -s "$OUT/generated/common/lib/$name.new" "$OUT/generated/common/lib/$name" ||
        mv "$OUT/generated/common/lib/$name.new" "$OUT/generated/common/lib/$name"
}

# The core library (the same sources as ravelin_core) with the sanitizers, compiled
# incrementally into $OUT/obj and archived as $OUT/libcore_fuzz.a. For harnesses that load
# whole company files.
core_library() {
    mkdir -p "$OUT/obj" "$OUT/generated/common/lib"
    configure_header Version.h -e 's/@PROJECT_VERSION@/0.0.0/' -e 's/@PROJECT_VERSION_MAJOR@/0/' \
        -e 's/@PROJECT_VERSION_MINOR@/0/' -e 's/@PROJECT_VERSION_PATCH@/0/' \
        -e 's/@RAVELIN_BUILD_NUMBER@/0/'
    configure_header InstallDirs.h -e 's|@RAVELIN_DATA_DIR_FROM_BIN@|../share/ravelin|' \
        -e 's/@RAVELIN_APP_ID@/nz.ravelin.Ravelin/'
    local sources
    mapfile -t sources < <(cd "$ROOT" && find src/common src/platform src/model src/codecs src/tools \
        -name '*.cpp' -not -path 'src/tools/ui/*' | sort)
    local objects=() running=0 failed=0
    for src in "${sources[@]}"; do
        local obj="$OUT/obj/${src//\//_}.o"
        objects+=("$obj")
        # Rebuilt when the source or any header of the tree is newer than the object.
        if [ -f "$obj" ] && [ -z "$(find "$ROOT/src" -newer "$obj" \( -name '*.h' -o -path "$ROOT/$src" \) -print -quit)" ]; then
            continue
        fi
        echo "compiling $src"
        (cd "$ROOT" && "$CXX" "${CXXFLAGS[@]}" -fsanitize=fuzzer-no-link "${SAN[@]}" -c "$src" -o "$obj") &
        running=$((running + 1))
        if [ "$running" -ge "$JOBS" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    [ "$failed" -eq 0 ] || { echo "core library: compilation failed" >&2; exit 1; }
    rm -f "$OUT/libcore_fuzz.a"
    ar qc "$OUT/libcore_fuzz.a" "${objects[@]}"
}

# Seed inputs: first byte = record kind (0 company ... 8 bank account), then record fields.
make_record_seeds() {
    local dir="$OUT/seeds/fuzz_records"
    mkdir -p "$dir"
    # Supplier: LRN 7, Code "AB", end token.
    printf '\x01\x20\x03\x07\x00\x00\x00\x21\x07\x02AB\x1f' > "$dir/supplier"
    # Invoice: LRN 1, Amount -500, Notes "n", end token.
    printf '\x02\x2a\x03\x01\x00\x00\x00\x30\x05\x0c\xfe\xff\xff\xff\xff\xff\xff\x35\x10\x01\x00\x00\x00n\x29' > "$dir/invoice"
    # Account: code "400", GST_Class 1, both Booleans, end token.
    printf '\x07\x5d\x07\x03400\x5f\x01\x01\x60\x02\x61\x02\x5b' > "$dir/account"
    # Company: GUID text, Country 1, Setup_Completed, end token.
    printf '\x00\x16\x07\x04{AB}\x18\x01\x01\x19\x02\x15' > "$dir/company"
}

# Seed inputs: the bodies of a few small generated companies, written by the target itself.
make_company_seeds() {
    local dir="$OUT/seeds/fuzz_company_file"
    mkdir -p "$dir"
    "$OUT/fuzz_company_file" --write-seeds="$dir"
}

TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(fuzz_records fuzz_company_file)
mkdir -p "$OUT"
for target in "${TARGETS[@]}"; do
    case "$target" in
    fuzz_records)
        build_target fuzz_records fuzz/fuzz_records.cpp fuzz/support/DebugLogOff.cpp \
            "${STREAM_SOURCES[@]}" "${CODEC_SOURCES[@]}"
        make_record_seeds
        ;;
    fuzz_company_file)
        core_library
        build_target fuzz_company_file fuzz/fuzz_company_file.cpp "$OUT/libcore_fuzz.a" -lz -lzip
        make_company_seeds
        ;;
    core) # the sanitized core library alone, for harnesses of whole company files
        core_library
        ;;
    *)
        echo "unknown target: $target" >&2
        exit 1
        ;;
    esac
done
