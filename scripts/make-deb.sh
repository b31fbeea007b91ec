#!/usr/bin/env bash
# Builds the programs without tests and makes the Debian package:
# scripts/make-deb.sh [build-dir] -> <build-dir>/veltrona_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-deb"}
"$root/scripts/build.sh" "$build" -DVELTRONA_TESTS=OFF -DVELTRONA_BENCH=OFF
(cd "$build" && cpack -G DEB)
ls "$build"/veltrona_*.deb
