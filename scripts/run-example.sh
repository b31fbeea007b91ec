#!/usr/bin/env bash
# Installs what is needed, builds, and validates the bundled examples against the
# Ministry's official schema shipped in schemas/, offline.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DVELTRONA_TESTS=OFF -DVELTRONA_BENCH=OFF
set +e
"$root/build/veltrona" --xsd "$root/schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd" \
  --xml "$root/examples/przyklad_poprawny.xml" "$root/examples/przyklad_z_bledami.xml"
status=$?
set -e
echo
echo "Kod wyjscia: $status (0: wszystkie pliki poprawne; 1: co najmniej jeden plik z bledami, jak zamierzono w przyklad_z_bledami.xml)"
[ "$status" -le 1 ]
