#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian 12 with MinGW-w64:
#
#   scripts/build-windows.sh        (BUILD_DIR, default build-windows/)
#
# Installs the tools (scripts/windows/install-tools.sh; SKIP_INSTALL=1 leaves that out),
# builds or finds the libraries (scripts/windows/build-deps.sh), then configures and builds
# the terminal program with scripts/windows/toolchain.cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-"$root/build-windows"}
[ "${SKIP_INSTALL:-0}" = 1 ] || "$root/scripts/windows/install-tools.sh"
deps=$("$root/scripts/windows/build-deps.sh")
export VELTRONA_WINDOWS_DEPS="$deps"
# The JSON library is headers only; the build machine's copy serves, alone in its folder.
mkdir -p "$build/json-include"
ln -sfn /usr/include/nlohmann "$build/json-include/nlohmann"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELTRONA_TESTS=OFF -DVELTRONA_BENCH=OFF \
  -DVELTRONA_JSON_INCLUDE_DIR="$build/json-include" -DVELTRONA_WINDOWS_DEPS="$deps"
cmake --build "$build" --target veltrona
