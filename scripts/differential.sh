#!/usr/bin/env bash
# Compares the compiled validator's verdicts with libxml2's on many mutants:
#
#   scripts/differential.sh [mutants per document, default 100000] [first mutant number, default 0]
#
# Builds the tests and the document generator in $BUILD_DIR (default build-differential), adds
# two generated files (bench/generate_jpk: prefixed and default namespace, KSeF numbers,
# foreign currencies) to the valid fixtures, and runs the differential test on every one of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-100000}
first=${2:-0}
build=${BUILD_DIR:-"$root/build-differential"}
generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRONA_TESTS=ON \
      -DVELTRONA_BENCH=ON >/dev/null
cmake --build "$build" --target veltrona_tests generate_jpk -j"$(nproc)"
work=$(mktemp -d /tmp/veltrona-differential.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/generate_jpk" --out "$work/prefixed.xml" --entries 40 --accounts 130 --contractors 12 --seed 7 >/dev/null
"$build/bench/generate_jpk" --out "$work/default.xml" --entries 25 --accounts 40 --contractors 5 --seed 8 \
    --prefix default >/dev/null
start=$(date +%s)
VELTRONA_DIFFERENTIAL_COUNT=$count VELTRONA_DIFFERENTIAL_FIRST=$first \
VELTRONA_DIFFERENTIAL_DOCUMENTS="$work/prefixed.xml:$work/default.xml" \
  "$build/tests/veltrona_tests" --gtest_filter='CompiledValidator.JudgesMutants*'
echo "seconds: $(( $(date +%s) - start ))"
