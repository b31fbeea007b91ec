#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: an optimised build and a
# build under AddressSanitizer and UndefinedBehaviorSanitizer; then the threaded tests under
# ThreadSanitizer; then every fuzz target briefly;
# then the Windows programs, cross-built and installed under Wine, beside the Linux build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build" -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=ON
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-sanitize" -DVELTRONA_SANITIZE=ON -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=OFF
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j"$(nproc)"

# The tests of code that runs on several threads at once, under ThreadSanitizer: files
# validated at once share one compiled schema. Only their own test program is built.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRONA_THREAD_SANITIZE=ON \
  -DVELTRONA_TESTS=ON -DVELTRONA_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j"$(nproc)" --target veltrona_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$root/build-tsan/tests/veltrona_thread_tests"

# A short run of every fuzz target (clang, libFuzzer, ASan/UBSan); scripts/fuzz.sh runs longer on request.
"$root/scripts/fuzz.sh" 15 "$root/build-fuzz"

# Windows: what differs between the systems stays in platform/; the cross-build (its libraries
# are built once into ~/.cache/veltrona-windows), the installer, and the tests under Wine.
if git -C "$root" grep -n '_WIN[3]2' -- ':!platform'; then
  echo "Windows conditions outside platform/" >&2
  exit 1
fi
BUILD_DIR="$root/build-windows" "$root/scripts/build-windows.sh"
"$root/tests/windows/wine_tests.sh" "$root/build-windows" "$root/build"
