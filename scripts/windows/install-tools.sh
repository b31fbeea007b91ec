#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12: MinGW-w64 (POSIX threads), MinGW's zlib,
# the tools that unpack Debian source packages, NSIS and Wine; and enables the source entries
# of the Debian archive already configured, for `apt-get source`.
set -euo pipefail
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
list=/etc/apt/sources.list.d/veltrona-deb-src.sources
if [ ! -f "$list" ]; then
  "${sudo[@]}" tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev cmake ninja-build make nsis \
  wine64 xvfb xdotool imagemagick zip >/dev/null
