#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: an optimised build and a
# build under AddressSanitizer and UndefinedBehaviorSanitizer; then every fuzz target briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build" -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-sanitize" -DVELTRONA_SANITIZE=ON -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=OFF
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j"$(nproc)"

# A short run of every fuzz target (clang, libFuzzer, ASan/UBSan); scripts/fuzz.sh runs longer on request.
"$root/scripts/fuzz.sh" 15 "$root/build-fuzz"
