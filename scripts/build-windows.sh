#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian 12 with MinGW-w64:
#
#   scripts/build-windows.sh        (BUILD_DIR, default build-windows/)
#
# Installs the tools (scripts/windows/install-tools.sh; SKIP_INSTALL=1 leaves that out),
# builds or finds the libraries (scripts/windows/build-deps.sh), builds veltrona.exe and
# veltrona-okno.exe with scripts/windows/toolchain.cmake, and packs what users get
# (scripts/windows/stage-package.sh) twice: BUILD_DIR/Veltrona-VERSION-instalator.exe (NSIS)
# and BUILD_DIR/Veltrona-VERSION-przenosna.zip. BUILD_DIR/deps.txt names the libraries' folder.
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
cmake --build "$build" --target veltrona veltrona-okno veltrona_assets
echo "$deps" >"$build/deps.txt"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
staged="$build/package/Veltrona"
"$root/scripts/windows/stage-package.sh" "$build" "$deps" "$staged"
rm -f "$build/Veltrona-$version-przenosna.zip"
(cd "$build/package" && zip -q -r -X "$build/Veltrona-$version-przenosna.zip" Veltrona)
makensis -V2 -DVERSION="$version" -DSOURCE="$staged" -DOUTFILE="$build/Veltrona-$version-instalator.exe" \
  "$root/scripts/windows/installer.nsi"
ls -l "$build/veltrona.exe" "$build/veltrona-okno.exe" "$build/Veltrona-$version-instalator.exe" \
  "$build/Veltrona-$version-przenosna.zip"
