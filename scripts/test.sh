#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: an optimised build and a
# build under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build" -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-sanitize" -DVELTRONA_SANITIZE=ON -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=OFF
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j"$(nproc)"
