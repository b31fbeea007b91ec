#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
# Safe to run again: apt-get only adds what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libxml2-dev libxml2-utils
  libssl-dev
  nlohmann-json3-dev
  libutf8proc-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-jsonschema python3-openpyxl
  libcurl4-openssl-dev libzip-dev libxlsxwriter-dev libcpp-httplib-dev openssl
  chromium poppler-utils
  tcl8.6-dev tk8.6-dev xvfb xauth x11-utils imagemagick fonts-dejavu-core
  clang libclang-rt-14-dev ninja-build time strace
  man-db groff-base desktop-file-utils dpkg-dev file
)

if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
